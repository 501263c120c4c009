// The AIH mirrors: the detailed one with the medicines and materials of the admission
// (TfrmRel_Hosp_Espelho_AIH_Detalhado) and the plain one with its dot-matrix layout (TfrmRel_Hosp_Espelho_AIH).
// One page per admission of the working unit with an AIH; its detail datasets are re-read per admission.
#pragma once

#include "platform/base/decimal.h"
#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

TDefinicaoRelatorio DefinicaoEspelhoAIHDetalhado();
TDefinicaoRelatorio DefinicaoEspelhoAIH();

// The unit price a medicine or material prints at: the launches' average, or with "Atualizar Preço"
// that price raised to the selling price when below it, else to the stock price when below that.
Decimal PrecoAtualizado(const Decimal& unitario, const Decimal* venda, const Decimal* estoque);

}  // namespace orv
