/*
 * Registers three forms with the form registry; the string keys are not the class names, and the
 * first shares little with its class.
 */
#include "insurer/u_registro_convenio.h"

#include "insurer/f_emissao_guias.h"
#include "insurer/f_medicamento_material_tiss.h"
#include "insurer/f_resumo_convenio.h"

namespace orv {

void RegistraConvenio(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmResumo_Convenio>("F_Lancar_Fatura_Convenio");
  registro.RegistraAba<TfrmMedMat_TISS>("F_Medmat_tiss");
  registro.RegistraAba<TfrmEmissao_Guias>("F_Emissao_Guias");
}

}  // namespace orv
