// The server of the dashboard's end-to-end test: fresh embedded databases with the demo data and
// tests/admin/dashboard/painel.sql, sessions of the real main form with the dashboard registered and one
// empty form in a tab ("01.05.02. CBO (Ocupações/Especialidades)"), so that the start page can be hidden
// and shown again. The launcher's parameter of user 1 goes to the file given as the first argument.
// Prints "PORT <n>" and serves until stdin closes; a line read meanwhile is a statement run on the main
// database in a transaction of its own, answered "FEITO" (or "ERRO" and the message).
#include <fstream>
#include <sstream>

#include "admin/u_dm_dashboard.h"
#include "schema/schema.h"
#include "shell/u_admissao.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace {

class TfrmVazio : public orv::web::Form {
 public:
  TfrmVazio() : Form("frmVazio") { Add<orv::web::Label>("lblVazio", "Formulário vazio"); }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace orv;
  test::TestDatabase principal(schema::DatabaseKind::Main, true);
  test::TestDatabase log(schema::DatabaseKind::Log);
  {
    std::ifstream f(ORV_PAINEL_SQL);
    std::stringstream s;
    s << f.rdbuf();
    if (s.str().empty()) return 2;
    auto att = principal.Open();
    auto tx = att->Start();
    for (const auto& sql : schema::SplitScript(s.str())) att->ExecuteImmediate(*tx, sql);
    tx->Commit();
  }
  Configuracao config;
  config.banco = principal.options().location;
  config.usuario = principal.options().user;
  config.banco_log = log.options().location;
  config.banco_fotos = "/srv/fotos.fdb";
  auto registro = std::make_shared<TRegistroFormularios>();
  registro->RegistraDashBoard([](const pdmDashBoard& p, bool a) { return TdmDashBoard(p).DashBoard(a); });
  registro->RegistraAba<TfrmVazio>("F_CBO");
  if (argc > 1) std::ofstream(argv[1]) << ParametroUsuario(config, 1);
  return test::ServeForTests(web::ServerOptions{}, FabricaSessoes(config, registro), [&](const std::string& sql) {
    try {
      auto att = principal.Open();
      auto tx = att->Start();
      att->ExecuteImmediate(*tx, sql);
      tx->Commit();
      return std::string("FEITO");
    } catch (const std::exception& e) {
      return std::string("ERRO ") + e.what();
    }
  });
}
