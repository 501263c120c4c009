#include "app/registro.h"

#include "tables/u_registro_tabelas.h"

namespace orv::app {

// Each subsystem's registration function is called here, once its first form is built.
void RegistraFormularios(TRegistroFormularios& registro) { RegistraTabelas(registro); }

}  // namespace orv::app
