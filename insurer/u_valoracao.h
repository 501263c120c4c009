// Valuation rules of insurer launches over plain values: the coefficient of one CH, the unit value of a
// procedure, drug and material prices, line and group totals, the team's CH share and the daily-rate count.
// An empty optional is an empty field; functions returning Mudanca give nullopt when nothing changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"

namespace orv::valoracao {

using Valor = std::optional<Decimal>;
// nullopt: the field keeps its value; otherwise its new value (which may be empty).
using Mudanca = std::optional<Valor>;

// Which coefficient of the insurer gives one CH.
enum class Coeficiente { Nenhum, P, X, S, H };

// By the insurer's professional table (CD_TAB_PROF) and the procedure code; Nenhum: VALOR_CH keeps its value.
Coeficiente CoeficienteDoGrupo(std::string_view tab_prof, std::string_view cd_proced);

// The insurer's coefficient values (VALOR_COE_P, _X, _S, _H, _F, _UCO).
struct ValoresConvenio {
  Valor p, x, s, h, f, uco;
  const Valor& Do(Coeficiente c) const;
};

// The plan row's multipliers; `linha` false when the plan dataset has no current row.
struct Plano {
  bool linha = false;
  Valor mult_prof, mult_sadt, mult_hosp, mult_med, mult_mat;
};

// The fields of a procedure launch the unit value reads.
struct Procedimento {
  bool tem_procedimento = false;  // ID_PROCED not empty
  std::string cd_proced, grau, credenciado;
  Valor valor_ch, qtd_ch, custooper, porte, porte_anest, uco, filme;
};

// VALOR_UNIT of a procedure launch (size class, CH, or CH with operating cost); not rounded.
Mudanca ValorUnitario(const Procedimento& l, const Valor& coe_f, const Plano& plano);

// Brasíndice unit price: VALOR_UNT, else VALOR / QTD_EMB at 6 decimals, else 0.
Decimal PrecoBrasindice(const Valor& valor_unt, const Valor& valor, const Valor& qtd_emb);

// The prices of a product's price row.
struct PrecosProduto {
  Valor vaun1, vato4, vaunven;              // stock row
  Valor vaunven_cadest, vaunven2, vaunven3; // register
  Decimal brasindice;
};

struct PrecoBase {
  Valor valor;              // into VALOR_UNIT
  bool grava_vato4 = true;  // the same value into VATO4 ("B" leaves it)
};

// Base price by price kind ("C", "M", "B", "V", "2", anything else the third sale price).
PrecoBase PrecoPorTipo(std::string_view tipo, const PrecosProduto& p);

// The drug or material factor: the plan's multiplier when given, else the insurer's factor (empty or 0 is 1).
Decimal FatorMedMat(bool plano_legivel, const Valor& mult_plano, const Valor& perc_convenio);

// VALOR_UNIT x factor; an empty unit value stays empty.
Valor AplicaFator(const Valor& valor_unit, const Decimal& fator);

// VALOR_TOTAL: unit x quantity, then the surcharge or reduction in percent; 0 when unit or quantity is empty.
Mudanca TotalLancamento(const Valor& valor_unit, const Valor& qtd_real, const Valor& acres_desc);

// A fee: a procedure launch whose professional has FLG_HONORARIO 'S' at the account's insurer (the
// launch's CREDENCIADO); 'N', an empty flag or no accreditation row leave it a procedure.
bool Honorario(bool procedimento, bool tem_medico, std::string_view flg_honorario);

// A launch as the group totals see it.
struct LinhaTotal {
  bool procedimento = true;  // the procedure grid; else the other-expenses grid
  bool tem_medico = false;
  std::string flg_honorario;  // the professional's fee flag at the insurer (CREDENCIADO)
  std::string tipo_despesa;   // other expenses: "1".."6"
  Valor valor_total;
};

struct Totais {
  Decimal honorario, procedimento, gases, medicamento, material, taxas, diaria, aluguel;
  Decimal Geral() const;
};

// Each line rounded to 2 decimals (halves away from zero), then summed by group.
Totais TotaisDosGrupos(const std::vector<LinhaTotal>& linhas);

// CH of a team member: the whole part of CH x share / 100.
Decimal ChDaEquipe(const Valor& qtd_ch, int percentual);

// Daily-rate quantity: whole days ("D") or whole hours between admission and discharge; below 1 is 1.
// An empty time counts as 00:00.
int QuantidadeDiarias(std::string_view tipo_diaria, Date entrada, std::optional<Time> hora_entrada, Date saida,
                      std::optional<Time> hora_saida);

}  // namespace orv::valoracao
