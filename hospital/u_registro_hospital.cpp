#include "hospital/u_registro_hospital.h"

namespace orv {

// The AIH entry form has no action of its own: the AIH summary list opens it.
void RegistraHospital(TRegistroFormularios&) {}

}  // namespace orv
