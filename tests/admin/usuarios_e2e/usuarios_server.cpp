// The server of the user and profile registers' end-to-end test: fresh embedded databases with the demo
// data and a user of the module, the A1 certificate of that user written as a PFX file to the path given
// as the first argument (password "segredo"), and sessions whose main form holds the test menu and opens
// both registers, signed in as the administrator or as the user the address names. Prints "PORT <n>"
// and serves until stdin closes.
#include <fstream>
#include <string>

#include "shell/u_sessao.h"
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
  const web::AppFactory sessao = test::SessaoBusca(bancos.config, [] {
    return std::unique_ptr<web::Form>(std::make_unique<test::TfrmHospedeiroAdmin>());
  });
  // "?usuario=<code>" signs that user in instead of the administrator.
  return test::ServeForTests(options, [sessao](web::Session& session, const web::QueryParams& query) {
    std::unique_ptr<web::Form> form = sessao(session, query);
    if (auto u = query.find("usuario"); u != query.end())
      session.Single<TSessaoOrvalune>().mm.CodigoUsuario = std::stoi(u->second);
    return form;
  });
}
