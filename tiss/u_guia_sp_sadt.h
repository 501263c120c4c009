// The SP/SADT guide (guiaSP-SADT) of a SADT order or of an attendance sheet billed as a service,
// versions 3.02.00 to 4.01.00: requester, request, executant, the procedure lines with their team
// member, the other expenses and the totals, the version's differences one settings row each.
#pragma once

#include "tiss/u_gerador_tiss.h"

namespace orv {

namespace data {
class TClientDataSet;
}

// Whether the account row `conta` is a candidate of the SP/SADT pass in `versao`.
bool CandidatoSpSadt(const TVersaoTiss& versao, const data::TClientDataSet& conta, bool faturar_fa_servico);

// The SP/SADT pass's routine for the list's current account (its procedure lines into ctx.procr): no
// guide without a procedure line; the written lines' VALOR_TOTAL goes to the 3.03.01 file name's total.
void GuiaSpSadtTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& mensagem, TGuiasConta& guias);

}  // namespace orv
