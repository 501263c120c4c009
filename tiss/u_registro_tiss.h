// Hands the TISS batch form to the main form's action table.
#pragma once

#include "shell/u_registro_formularios.h"

namespace orv {

void RegistraTiss(TRegistroFormularios& registro);

}  // namespace orv
