// The value rules every TISS guide shares: the reduction or surcharge factor, table code, description,
// names, CNES, expense type, expense quantity, the version's CBO and how a professional is identified.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/decimal.h"

namespace orv {

struct TVersaoTiss;

// 1 + VALOR_ACRES_DESC / 100 as money text: null or 0 give "1.00", 10 "1.10", -10 "0.90".
std::string FatorTiss(const std::optional<Decimal>& valor_acres_desc);
// CD_TISS_TABELA left-filled with "0" to two characters ("5" gives "05", blank "00").
std::string CodigoTabelaTiss(std::string_view cd_tiss_tabela);
// Accents and signs removed, at most 60 characters, trimmed.
std::string DescricaoTiss(std::string_view texto);
// A name cleaned as a description and cut to `tamanho` characters (st_texto70 and the like).
std::string NomeCortadoTiss(std::string_view texto, size_t tamanho = 70);
// The CNES digits left-filled with "0" to seven; nullopt when it has no digit.
std::optional<std::string> CnesTiss(std::string_view cnes);
// codigoDespesa of CD_TIPO_DESPESA: 1 "01", 2 "02", 3 "03", 5 "05", 8 "08"; rentals and room charges
// (4, 6, 7) "07", since "04" and "06" are inactive; nullopt for no type or one outside them.
std::optional<std::string> CodigoDespesaTiss(std::optional<int> tipo);
// Two decimals, or as many as the stored value has up to four (1.245 stays, 2 gives "2.00").
std::string QuantidadeDespesaTiss(const std::optional<Decimal>& quantidade);

// The CBO codes of the version's dm_CBOS, read from its own schema.
const std::set<std::string>& CbosTiss(const TVersaoTiss& versao);
// CD_CBO trimmed; blank gives "225125", a code outside the version's list "999999".
std::string CboTiss(std::string_view cd_cbo, const TVersaoTiss& versao);

// How a professional is named to the insurer: the insurer's code digits in codigoPrestadorNaOperadora,
// else an eleven-digit CPF in cpfContratado.
struct TIdentificacaoProfissional {
  std::string elemento;
  std::string valor;
};
// Nullopt when the professional has neither: the account's problem.
std::optional<TIdentificacaoProfissional> IdentificaProfissional(std::string_view cd_prof_convenio,
                                                                 std::string_view cpf);

}  // namespace orv
