// The hospitalisation summary guide (guiaResumoInternacao) of an admission account, versions 3.02.00 to
// 4.01.00: the admission, its procedure launches with their professional, the group totals and the
// other expenses, the version's differences one settings row each (tiss/u_tabelas_guias).
#pragma once

#include "tiss/u_gerador_tiss.h"

namespace orv {

namespace data {
class TClientDataSet;
}

// Whether the account row `conta` gets a hospitalisation guide in `versao`.
bool CandidatoResumoInternacao(const TVersaoTiss& versao, const data::TClientDataSet& conta,
                               bool faturar_fa_servico);

// The hospitalisation pass's routine for the list's current account (its procedure launches into
// ctx.procr; the fee launches left out when the run bills them in fees guides); the guide's
// valorTotalGeral goes to the 3.03.01 file name's total.
void GuiaResumoInternacaoTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& mensagem,
                              TGuiasConta& guias);

}  // namespace orv
