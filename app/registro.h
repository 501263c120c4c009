// The one table of the program's forms: every subsystem's forms and report forms by their action.
#pragma once

#include "shell/u_registro_formularios.h"

namespace orv::app {

void RegistraFormularios(TRegistroFormularios& registro);

}  // namespace orv::app
