// The admission lists of the working unit: the admissions billed in a competence with their realised
// procedures (TfrmRel_Hosp_Internacoes_Procedimentos) and the admissions of a period with their AIH,
// by insurer (TfrmRel_Hosp_Internacoes_AIH).
#pragma once

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

TDefinicaoRelatorio DefinicaoInternacoesProcedimentos();
TDefinicaoRelatorio DefinicaoInternacoesAIH();

}  // namespace orv
