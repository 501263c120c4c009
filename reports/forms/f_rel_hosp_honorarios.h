// The hospital fees by professional (TfrmRel_Hosp_Honorarios): the procedures realised in the working
// unit's admissions of a presentation or procedure competence, per professional, synthetic or analytic.
#pragma once

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

TDefinicaoRelatorio DefinicaoHonorariosHospitalares();

}  // namespace orv
