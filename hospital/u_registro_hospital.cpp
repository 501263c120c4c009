#include "hospital/u_registro_hospital.h"

#include "hospital/f_fatura_aih.h"

namespace orv {

void RegistraHospital(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmExporta_AIH>("F_Fatura_aih");
}

}  // namespace orv
