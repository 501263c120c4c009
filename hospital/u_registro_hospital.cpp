#include "hospital/u_registro_hospital.h"

#include "hospital/f_fatura_aih.h"
#include "hospital/f_reapresentar_aih.h"
#include "hospital/f_recalcular_valores_aihs.h"
#include "hospital/f_resumo_AIH.h"

namespace orv {

void RegistraHospital(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmResumo_AIH>("F_Lancar_Fatura_Aih");
  registro.RegistraAba<TfrmReapresentar_AIH>("F_Reapresentar_Aih");
  registro.RegistraAba<TfrmRecalcular_Valores_AIH>("F_AIH_ApurarValores");
  registro.RegistraAba<TfrmExporta_AIH>("F_Fatura_aih");
}

}  // namespace orv
