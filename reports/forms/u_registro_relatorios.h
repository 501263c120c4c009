// The report forms handed to the form registry, by their main-form actions.
#pragma once

#include "shell/u_registro_formularios.h"

namespace orv {

void RegistraRelatorios(TRegistroFormularios& registro);

}  // namespace orv
