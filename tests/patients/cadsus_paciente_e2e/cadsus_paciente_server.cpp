// The server of the record's card button test: fresh embedded main, log and photo databases with the
// service credentials, the loopback fake answering with the persons of quatro_pessoas.xml, and a test
// form whose "Pacientes" opens the patient record on a new patient in the first unit.
// Prints "PORT <n>" and serves until stdin closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "patients/f_paciente.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/server.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_teste.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

class TfrmTesteCadastro : public orv::web::Form {
 public:
  TfrmTesteCadastro() : Form("frmTesteCadastro") {
    SetCaption("Cadastro de teste");
    Add<orv::web::Button>("btnPacientes", "Pacientes")->OnClick = [] {
      orv::dm().AbreUnidadeAtual(1);
      orv::TfrmPaciente& f = orv::frmPaciente();
      f.SetTag(1);
      f.ShowModal();
    };
  }
};

}  // namespace

int main() {
  using namespace orv;
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  test::TestDatabase fotos(schema::DatabaseKind::Photo);
  {
    auto att = principal.Open();
    auto tx = att->Start();
    att->Execute(*tx, "UPDATE DADOSMUNICIPIOS SET CNS_USUARIO = 'usuario.ubs', CNS_SENHA = 'senha-e2e'");
    tx->Commit();
  }
  test::FakeServico fake;
  fake.Responde(200, test::ReadFile(test::SourceDir() / "tests/fixtures/cadsus/quatro_pessoas.xml"));
  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = fotos.options().location;
  config.cadsus_endereco = fake.Endereco();

  web::ServerOptions options;
  options.port = 0;
  web::Server server(options, [config](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    test::PreparaSessaoAdministrador(session, config);
    SessaoAtual().dm->Mensagens = [](const std::string& texto, TipoMensagem tipo) {
      MostraMensagemIcone(texto, static_cast<int>(tipo));
    };
    return std::make_unique<TfrmTesteCadastro>();
  });
  server.Start();
  std::printf("PORT %u\n", static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  server.Stop();
  return 0;
}
