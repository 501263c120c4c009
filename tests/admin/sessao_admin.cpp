/*
 * Opens a session whose main form is the host form and clicks through to a register, returning
 * once its dbgPermissoes list is present.
 */
#include "tests/admin/sessao_admin.h"

#include "tests/admin/hospedeiro_admin.h"

namespace orv::test {

std::unique_ptr<web::test::TestClient> AbreAdmin(BancosTabelas& b, const std::string& usuario) {
  return b.Abre(usuario, [] { return std::unique_ptr<web::Form>(std::make_unique<TfrmHospedeiroAdmin>()); });
}

void AbreCadastro(web::test::TestClient& c, const std::string& botao) {
  c.Click(botao);
  c.WaitIdle();
  c.WaitFor([&] { return c.Has("dbgPermissoes"); });
}

}  // namespace orv::test
