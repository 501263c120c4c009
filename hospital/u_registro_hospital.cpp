#include "hospital/u_registro_hospital.h"

#include "hospital/f_cih_consolidado.h"
#include "hospital/f_cih_exporta.h"
#include "hospital/f_fatura_aih.h"
#include "hospital/f_lancar_fatura_aih.h"
#include "hospital/f_reapresentar_aih.h"
#include "hospital/f_recalcular_valores_aihs.h"
#include "hospital/f_resumo_AIH.h"
#include "hospital/f_resumo_CIH.h"

namespace orv {

void RegistraHospital(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmResumo_AIH>("F_Lancar_Fatura_Aih");
  registro.RegistraAba<TfrmReapresentar_AIH>("F_Reapresentar_Aih");
  registro.RegistraAba<TfrmRecalcular_Valores_AIH>("F_AIH_ApurarValores");
  registro.RegistraAba<TfrmExporta_AIH>("F_Fatura_aih");
  // The CIHA forms open only with the CIHA's procedure rules loaded.
  registro.RegistraAba("F_Lancar_CIH", []() -> web::Form* {
    return TemRegrasCiha(2) ? &web::Session::Current().Single<TfrmResumo_CIH>() : nullptr;
  });
  registro.RegistraAba("F_Gerar_CIH", []() -> web::Form* {
    return TemRegrasCiha(0) ? &web::Session::Current().Single<TfrmConv_Exporta_CIH>() : nullptr;
  });
  registro.RegistraAba("F_Gerar_CIH_C", []() -> web::Form* {
    return TemRegrasCiha(0) ? &web::Session::Current().Single<TfrmExporta_CIH_C>() : nullptr;
  });
  // The summary list's "Lançar/Abrir AIH": the entry form on the admission, searched again after it.
  RegistraLancamentoAih([](int internacao) {
    TfrmLancar_AIH& f = frmLancar_AIH();
    f._Internacao = internacao;
    f.SetTag(1);
    f.ShowModal();
  });
}

}  // namespace orv
