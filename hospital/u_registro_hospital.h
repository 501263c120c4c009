// Hands the hospital billing forms to the main form's action table.
#pragma once

#include "shell/u_registro_formularios.h"

namespace orv {

void RegistraHospital(TRegistroFormularios& registro);

}  // namespace orv
