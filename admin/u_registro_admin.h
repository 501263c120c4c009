// Hands the user and profile registers to the main form's action table, and the start page's dashboard.
#pragma once

#include "shell/u_registro_formularios.h"

namespace orv {

void RegistraAdmin(TRegistroFormularios& registro);

}  // namespace orv
