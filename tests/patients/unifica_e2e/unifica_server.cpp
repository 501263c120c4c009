// The server of the patient merge end-to-end test: fresh embedded main, log and photo databases with three
// CARLOS, two of them one person, and a main form whose "Pacientes" opens the patient search with the
// buttons of the register, as a form of the register does. Prints "PORT <n>" and serves until stdin closes.
#include "patients/f_pesquisa_paciente.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "shell/u_fonetica.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

class TfrmTesteCadastro : public web::Form {
 public:
  TfrmTesteCadastro() : Form("frmTesteCadastro") {
    SetCaption("Cadastro de teste");
    Add<web::Button>("btnPacientes", "Pacientes")->OnClick = [] {
      TfrmPesq_Paciente& f = frmPesq_Paciente();
      f.MostraBotoesCadastro();
      f.ShowModal();
    };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  test::BancosTeste bancos({});
  {
    auto att = bancos.principal.Open();
    auto tx = att->Start();
    const std::pair<int64_t, const char*> pacientes[] = {
        {9701, "CARLOS DA ROCHA"}, {9702, "CARLOS ROCHA"}, {9703, "CARLOS MENDES"}};
    for (const auto& [matricula, nome] : pacientes) {
      auto st = att->Prepare(*tx, "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO) VALUES (?, ?, ?, 'T')");
      st->Bind(0, matricula);
      st->Bind(1, std::string(nome));
      st->Bind(2, GeraFonetica(nome, false));
      st->Execute(*tx);
    }
    att->Execute(*tx, "INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL_HISTORICO', 100)");
    tx->Commit();
  }
  test::TestDatabase fotos(schema::DatabaseKind::Photo);
  bancos.config.banco_fotos = fotos.options().location;
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(bancos.config, [] {
    return std::unique_ptr<web::Form>(std::make_unique<TfrmTesteCadastro>());
  }));
}
