// The server of the patient record end-to-end test: fresh embedded main, log and photo databases with one
// street, and a test form whose "Pacientes" opens the patient search of the register in the first unit.
// Prints "PORT <n>" and serves until stdin closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "patients/f_pesquisa_paciente.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/server.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_teste.h"
#include "tests/support/test_database.h"

namespace {

class TfrmTesteCadastro : public orv::web::Form {
 public:
  TfrmTesteCadastro() : Form("frmTesteCadastro") {
    SetCaption("Cadastro de teste");
    Add<orv::web::Button>("btnPacientes", "Pacientes")->OnClick = [] {
      orv::dm().AbreUnidadeAtual(1);
      orv::TfrmPesq_Paciente& f = orv::frmPesq_Paciente();
      f.MostraBotoesCadastro();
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
    att->Execute(*tx, "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CD_MUNICIPIO) VALUES (77, 'RUA DAS PALMEIRAS', '3199990')");
    tx->Commit();
  }
  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = fotos.options().location;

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
