// The AIH header rules as free functions over plain values: the number's check digit, the presentation
// month against the discharge, newborn exits, the age at discharge and the principal-first numbering.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"

namespace orv::aih {

inline constexpr const char* kDigitoInvalido = "Digito verificador da AIH inválido!";
inline constexpr const char* kMesInvalido = "Mês de apresentação inválido!";
inline constexpr const char* kMesAntesDaAlta = "O mês de apresentação deve ser maior do que a data da alta!";

// 13 digits once "." and "-" are removed, the last one the remainder of the first twelve by 11
// (a remainder of 10 asks for 0).
bool DigitoAIHValido(std::string_view aih);

// The first day of a presentation month "MM/YYYY" (month 01-12, four-digit year); nullopt otherwise.
std::optional<Date> InicioMesApresentacao(std::string_view mes);

// The message that refuses `mes` for an admission discharged on `alta`; nullopt when it is accepted.
std::optional<std::string> ErroMesApresentacao(std::string_view mes, std::optional<Date> alta);

// Live births equal the exits among the newborn (discharges, transfers, deaths); empty counts as 0.
bool SaidasConferem(std::optional<int> vivos, std::optional<int> altas, std::optional<int> transf,
                    std::optional<int> obitos);

// Whole years of 365.25 days between birth and discharge, truncated.
int IdadeNaAlta(Date nascimento, Date alta);

// The companion's daily rate is asked from this age on.
inline bool IdosoNaAlta(int idade) { return idade > 60; }

// The new item numbers of the rows, in their current order: the principal procedure's rows first,
// then the others, each group keeping its order.
std::vector<int> NumeracaoPrincipalPrimeiro(const std::vector<bool>& principal);

// True when the rows are not already principal-first by that numbering (the first row is not principal
// while some later row is).
bool PrecisaRenumerar(const std::vector<bool>& principal);

// One realised row as the team rule reads it.
struct LinhaEquipe {
  int item = 0;          // ID_ITEM
  std::string proced;    // ID_PROCED
  std::string papel;     // CD_EQUIPE, empty for a row without team role
};

// The items of the team that row `item` belongs to, ascending; empty when that row has no role. A team
// is told by its own lines, not by its procedure: the dialog writes a team's roles in ascending order on
// consecutive items, so a team is a run of rows, in item order, of one procedure with a role each and
// rising roles. Two teams of one code stay apart however they were written, except one written right
// after the other and beginning with a role above the first one's last.
std::vector<int> ItensDaEquipe(std::vector<LinhaEquipe> linhas, int item);

}  // namespace orv::aih
