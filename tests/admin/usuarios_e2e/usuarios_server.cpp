// The server of the user and profile registers' end-to-end test: fresh embedded databases with the demo
// data and a user of the module, the A1 certificate of that user written as a PFX file to the path given
// as the first argument (password "segredo"), and sessions whose main form holds the test menu and opens
// both registers. Prints "PORT <n>" and serves until stdin closes.
#include <fstream>

#include "tests/admin/hospedeiro_admin.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  using namespace orv;
  test::BancosTeste bancos({
      "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, FLG_PERFIL, EMAIL) "
      "VALUES (5, 'maria', 'Maria da Silva', 'X', 'N', 'maria@santa.example')",
      "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (5, 'acModulo_Ovl', NULL)",
  });
  test::TempDir pasta;
  if (argc > 1) {
    const test::CertificadoTeste autoridade = test::CriaCertificadoTeste(pasta.path(), "autoridade");
    const test::CertificadoClienteTeste pfx = test::CriaCertificadoCliente(
        autoridade, "segredo", test::CifraPFX::AES256, false, "MARIA DA SILVA:52998224725");
    std::ofstream(argv[1], std::ios::binary) << pfx.pfx;
  }
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(bancos.config, [] {
                               return std::unique_ptr<web::Form>(std::make_unique<test::TfrmHospedeiroAdmin>());
                             }));
}
