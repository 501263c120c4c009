#include "hospital/u_registro_hospital.h"

#include "hospital/f_fatura_aih.h"
#include "hospital/f_reapresentar_aih.h"
#include "hospital/f_recalcular_valores_aihs.h"

namespace orv {

void RegistraHospital(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmReapresentar_AIH>("F_Reapresentar_Aih");
  registro.RegistraAba<TfrmRecalcular_Valores_AIH>("F_AIH_ApurarValores");
  registro.RegistraAba<TfrmExporta_AIH>("F_Fatura_aih");
}

}  // namespace orv
