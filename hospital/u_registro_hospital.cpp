#include "hospital/u_registro_hospital.h"

#include "hospital/f_fatura_aih.h"
#include "hospital/f_lancar_fatura_aih.h"
#include "hospital/f_reapresentar_aih.h"
#include "hospital/f_recalcular_valores_aihs.h"
#include "hospital/f_resumo_AIH.h"

namespace orv {

void RegistraHospital(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmResumo_AIH>("F_Lancar_Fatura_Aih");
  registro.RegistraAba<TfrmReapresentar_AIH>("F_Reapresentar_Aih");
  registro.RegistraAba<TfrmRecalcular_Valores_AIH>("F_AIH_ApurarValores");
  registro.RegistraAba<TfrmExporta_AIH>("F_Fatura_aih");
  // The summary list's "Lançar/Abrir AIH": the entry form on the admission, searched again after it.
  RegistraLancamentoAih([](int internacao) {
    TfrmLancar_AIH& f = frmLancar_AIH();
    f._Internacao = internacao;
    f.SetTag(1);
    f.ShowModal();
  });
}

}  // namespace orv
