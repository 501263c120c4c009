// The module's real sessions on the databases of ORVALUNE_CONFIG, with two small forms registered as a
// subsystem registers its forms: one under an action user 4 may use, one under an action it may not.
#include "platform/web/controls.h"
#include "platform/web/formats.h"
#include "shell/u_configuracao.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tests/support/e2e_server.h"

namespace orv {
namespace {

class TfrmE2EProcedimentos : public web::Form {
 public:
  TfrmE2EProcedimentos() : web::Form("frmE2EProcedimentos") { Add<web::Label>("lblE2E", "Cadastro de teste"); }
};

class TfrmE2EUsuarios : public web::Form {
 public:
  TfrmE2EUsuarios() : web::Form("frmE2EUsuarios") { Add<web::Label>("lblE2EUsuarios", "Usuários de teste"); }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  Configuracao config = Configuracao::Carregar(Configuracao::ArquivoPadrao());
  web::ConfiguraServidor();
  auto formularios = std::make_shared<TRegistroFormularios>();
  formularios->RegistraAba<TfrmE2EProcedimentos>("F_Procedimentos");
  formularios->RegistraAba<TfrmE2EUsuarios>("F_Usuario");
  web::ServerOptions options;
  options.cache_dir = config.pasta / "cache";
  return test::ServeForTests(options, FabricaSessoes(config, formularios));
}
