// The reference-table forms by the main form's actions.
#pragma once

#include "shell/u_registro_formularios.h"

namespace orv {

void RegistraFormulariosTabelas(TRegistroFormularios& registro);

}  // namespace orv
