/*
 * Registers the tab form TfrmResumo_Convenio in the given registry under the name
 * F_Lancar_Fatura_Convenio.
 */
#include "billing/insurer/u_registro_convenio.h"

#include "billing/insurer/f_resumo_convenio.h"

namespace orv {

void RegistraConvenio(TRegistroFormularios& registro) {
  registro.RegistraAba<TfrmResumo_Convenio>("F_Lancar_Fatura_Convenio");
}

}  // namespace orv
