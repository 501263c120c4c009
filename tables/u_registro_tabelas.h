// Hands the reference-table registers and imports to the main form's action table.
#pragma once

#include "shell/u_registro_formularios.h"

namespace orv {

void RegistraTabelas(TRegistroFormularios& registro);

}  // namespace orv
