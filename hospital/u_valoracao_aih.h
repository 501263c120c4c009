// Valuation of an AIH's realised procedures over plain values: the surgical team's split by points
// and the rule for a procedure without team role. Amounts are exact, four decimals.
#pragma once

#include <array>
#include <bitset>

#include "platform/base/decimal.h"

namespace orv::aih {

// The unified table's values of a procedure: P = PTOS_ATO (empty is 0), SH = VLR_SH, SP = VLR_SP.
struct ValoresTabela {
  int Pontos = 0;
  Decimal Sh, Sp;
};

// PTOS_SP and the six amounts of one realised row.
struct ValorLinha {
  int Pontos = 0;
  Decimal ShDiretoProprio, ShDiretoTerceiro, SpDiretoProprio, SpDiretoTerceiro, SpRateadoProprio,
      SpRateadoTerceiro;
};

// Team roles: 1 surgeon, 2 to 5 first to fourth auxiliary, 6 anaesthetist.
using PapeisEquipe = std::bitset<7>;

// The split among the roles present: auxiliaries' points P x 0.3 (first) and P x 0.2 (others), whole,
// halves away from zero; the anaesthetist's A = SP x 0.3 direct; every other role's share is
// points x (SP - A) / T, T = P + the auxiliaries' points, in one division, halves to even. With T = 0 the
// surgeon takes SP - A. In a delivery the third and fourth auxiliaries are not written and count 0.
// Index by role; a role absent has a zero row.
std::array<ValorLinha, 7> RateiaEquipe(const ValoresTabela& tabela, PapeisEquipe papeis, bool parto = false);

// A procedure without team role: PTOS_SP = P; QTD x SH direct; QTD x SP shared when SH and SP are both
// above 0, else direct.
ValorLinha ValoraSemEquipe(const ValoresTabela& tabela, int quantidade);

// A paediatric row of a delivery team (0310010020, 0301010145): P, SH and SP direct, as the table has them.
ValorLinha ValoraPediatria(const ValoresTabela& tabela);

}  // namespace orv::aih
