// The AIH billing summary's own part: the "Abrir" panel with the number of admissions and the six value
// totals, and the admissions count taken for the presentation being printed. Screen and paper cover the
// same admissions (those with an AIH number) and add the same lines rounded to cents.
#pragma once

#include <string>

#include "platform/base/decimal.h"

namespace orv {

class TfrmRel_Padrao;
class TRelatorioPadrao;
namespace web {
class Panel;
}

// The six value columns, as the screen and the report dataset name them.
extern const char* const kValoresAIH[6];

// The grouped lines of the working unit's admissions with AIH number of a presentation.
const char* SqlResumoFaturaAIH();

void MontaTelaResumoAIH(TfrmRel_Padrao& form, web::Panel& filtros);
// "Abrir": the count and the sums of the lines the printout would show.
void btnGerarClick(TfrmRel_Padrao& form);
// Before printing: the count of the printed presentation, on the panel and on the report.
void AntesImprimirResumoAIH(TfrmRel_Padrao& form, TRelatorioPadrao& relatorio);

}  // namespace orv
