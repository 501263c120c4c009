// Sessions for the user and profile register tests: a host form holding a small main menu (the fixture
// the rights list is built from) whose buttons open the registers for a module code typed in edModulo.
#pragma once

#include <memory>
#include <string>

#include "tests/platform/web/test_client.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv::test {

// A client of user `usuario` showing the host form.
std::unique_ptr<web::test::TestClient> AbreAdmin(BancosTabelas& b, const std::string& usuario = "1");
// Opens the register through the host's button ("btnUsuarios", "btnPerfis") and waits for its list.
void AbreCadastro(web::test::TestClient& c, const std::string& botao);

}  // namespace orv::test
