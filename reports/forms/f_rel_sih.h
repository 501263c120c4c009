// The SIH reports of one presentation competence of the working unit: the billed procedures
// (TfrmRel_Hosp_Procedimentos_Faturados) and the billed admissions in three models
// (TfrmRel_Hosp_Internacoes_Faturadas) with their medicines and materials at the chosen price.
#pragma once

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

// The SIH reports read SUS admissions only (alias I): those whose insurer communicates no CIH, or
// without insurer. An insurer admission's APRESENTACAO is its CIHA month (the CIHA entry copies it).
inline constexpr const char* kSoInternacoesSus =
    "COALESCE((SELECT SUS.TIPO_CIH FROM CONVENIOS SUS WHERE SUS.CD_CONVENIO = I.CD_CONVENIO), '0') = '0'";

TDefinicaoRelatorio DefinicaoProcedimentosFaturados();
TDefinicaoRelatorio DefinicaoInternacoesFaturadas();

}  // namespace orv
