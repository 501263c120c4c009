// The server of the layout manager's end-to-end test: fresh embedded main and log databases holding
// one stored layout of the test report, the package password, and the layout tool's download server
// given as the first argument. Prints "PORT <n>" and serves until stdin closes.
#include <string>

#include "platform/report/layout_file.h"
#include "tests/reporting/frm_teste_relatorio.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

int main(int argc, char** argv) {
  using namespace orv;
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  {
    auto att = principal.Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, ?, ?, ?, ?)");
    st->Bind(0, db::Value(std::string("ALFA1")));
    st->Bind(1, db::Value(std::string("ALFA")));
    st->Bind(2, db::Value(std::string("REL_E2E")));
    st->Bind(3, db::Value(std::string("N")));
    st->Bind(4, db::Value(report::WriteLayout(test::LayoutLista("Armazenado"))));
    st->Execute(*tx);
    tx->Commit();
  }
  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;
  config.senha_pacote_layout = "senha-e2e";
  if (argc > 1) config.servidor_downloads = argv[1];
  return test::ServeForTests(web::ServerOptions{}, test::SessaoTesteRel(config, "REL_E2E"));
}
