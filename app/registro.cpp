#include "app/registro.h"

#include "billing/insurer/f_medicamento_material_tiss.h"
#include "reports/engine/u_relatorio_sessao.h"
#include "tables/u_registro_tabelas.h"

namespace orv::app {

// Each subsystem's registration function is called here, once its first form is built.
void RegistraFormularios(TRegistroFormularios& registro) {
  registro.RegistraImpressao([](const std::string& titulo, report::Report& relatorio) {
    GerarImpressao(titulo, relatorio);
  });
  RegistraTabelas(registro);
  registro.RegistraAba<TfrmMedMat_TISS>("F_Medmat_tiss");
}

}  // namespace orv::app
