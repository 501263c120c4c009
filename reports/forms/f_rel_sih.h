// The SIH reports of one presentation competence of the working unit: the billed procedures
// (TfrmRel_Hosp_Procedimentos_Faturados) and the billed admissions in three models
// (TfrmRel_Hosp_Internacoes_Faturadas) with their medicines and materials at the chosen price.
#pragma once

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

TDefinicaoRelatorio DefinicaoProcedimentosFaturados();
TDefinicaoRelatorio DefinicaoInternacoesFaturadas();

}  // namespace orv
