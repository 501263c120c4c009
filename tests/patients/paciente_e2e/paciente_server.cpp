// The server of the patient record end-to-end test: fresh embedded main, log and photo databases with one
// street and household 01-0002-03-0004 of ANA FLORES beside BIA of no household, and a test form whose
// "Pacientes" opens the patient search of the register in the first unit and whose "Cadastro" opens the
// patient record there.
// Prints "PORT <n>" and serves until stdin closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "patients/f_paciente.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/server.h"
#include "shell/u_fonetica.h"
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
    Add<orv::web::Button>("btnCadastro", "Cadastro")->OnClick = [] {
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
    att->Execute(*tx, "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CD_MUNICIPIO) VALUES (77, 'RUA DAS PALMEIRAS', '3199990')");
    att->Execute(*tx, "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) "
                      "VALUES ('01', '0002', '03', '0004', 'RUA DAS FLORES', '12')");
    const std::pair<int64_t, const char*> pacientes[] = {{9510, "ANA FLORES"}, {9520, "BIA SEM FAMILIA"}};
    for (const auto& [numero, nome] : pacientes)
      att->Execute(*tx,
                   "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO, FLG_FLUTUANTE, ESUS_SITUACAO) "
                   "VALUES (?, ?, ?, 'T', 'F', 'S')",
                   {db::Value(numero), db::Value(std::string(nome)), db::Value(GeraFonetica(nome, false))});
    att->Execute(*tx, "UPDATE CADSOCIAL SET SEGMENTO = '01', AREA = '0002', MICROAREA = '03', FAMILIA = '0004' "
                      "WHERE NMATRICULA = 9510");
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
