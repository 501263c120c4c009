#include "app/registro.h"

namespace orv::app {

// Each subsystem's registration function is called here, once its first form is built.
void RegistraFormularios(TRegistroFormularios& registro) {}

}  // namespace orv::app
