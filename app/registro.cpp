/*
 * Fills the form table its caller owns. The print hook is set first, passing a title and its
 * report on to GerarImpressao, and then each subsystem's registration function adds its entries to
 * the same table, one after the other.
 */
#include "app/registro.h"

#include "admin/u_registro_admin.h"
#include "hospital/u_registro_hospital.h"
#include "insurer/u_registro_convenio.h"
#include "outpatient/u_registro_ambulatorial.h"
#include "reporting/u_relatorio_sessao.h"
#include "reports/forms/u_registro_relatorios.h"
#include "tables/u_registro_tabelas.h"
#include "tiss/u_registro_tiss.h"

namespace orv::app {

// Each subsystem's registration function is called here, once its first form is built.
void RegistraFormularios(TRegistroFormularios& registro) {
  registro.RegistraImpressao([](const std::string& titulo, report::Report& relatorio) {
    GerarImpressao(titulo, relatorio);
  });
  RegistraTabelas(registro);
  RegistraConvenio(registro);
  RegistraTiss(registro);
  RegistraAmbulatorial(registro);
  RegistraHospital(registro);
  RegistraAdmin(registro);
  RegistraRelatorios(registro);
}

}  // namespace orv::app
