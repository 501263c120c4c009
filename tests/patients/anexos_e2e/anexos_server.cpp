// The server of the documents end-to-end test: fresh embedded main, log and photo databases with one
// patient and two document types, and a main form whose "Anexos" opens the patient's documents as the
// patient form does. Prints "PORT <n>" and serves until stdin closes.
#include "patients/f_anexos_paciente.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

class TfrmTestePaciente : public web::Form {
 public:
  TfrmTestePaciente() : Form("frmTestePaciente") {
    SetCaption("Paciente de teste");
    Add<web::Button>("btnAnexos", "Anexos")->OnClick = [] {
      TfrmAnexos_Paciente& f = frmAnexos_Paciente();
      f.SetTag(1);
      f.edPaciente->SetText("9601");
      f.edNome->SetText("LUCIA DOS ANEXOS");
      f.ShowModal();
    };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9601, 'LUCIA DOS ANEXOS')",
      "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (1, 'DOCUMENTO DE IDENTIDADE')",
      "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (2, 'EXAME')",
  });
  test::TestDatabase fotos(schema::DatabaseKind::Photo);
  bancos.config.banco_fotos = fotos.options().location;
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(bancos.config, [] {
    return std::unique_ptr<web::Form>(std::make_unique<TfrmTestePaciente>());
  }));
}
