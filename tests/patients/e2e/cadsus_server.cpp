// The server of the national health card end-to-end test: fresh embedded databases with the service
// credentials, the loopback fake answering with three persons, and a test form that opens the lookup.
// Prints "PORT <n>" and serves until stdin closes.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/web/server.h"
#include "tests/patients/frm_teste_cadsus.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

int main() {
  using namespace orv;
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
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
  config.cadsus_endereco = fake.Endereco();

  web::ServerOptions options;
  options.port = 0;
  web::Server server(options, test::SessaoTesteCADSUS(config));
  server.Start();
  std::printf("PORT %u\n", static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  server.Stop();
  std::printf("REQUESTS %zu\n", fake.Requisicoes().size());
  return 0;
}
