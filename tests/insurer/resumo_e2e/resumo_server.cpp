// The server of the insurer summary end-to-end test: fresh embedded demo databases with an admission
// discharged today and its account, whose guide header is complete; sessions of the administrator in unit 1
// showing the main form with the insurer billing forms registered. Prints "PORT <n>" and serves until
// stdin closes.
#include "insurer/u_registro_convenio.h"
#include "platform/web/formats.h"
#include "shell/f_main.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      // One unit for the administrator: no chooser.
      "DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (930, 'LIVRE', '1')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO) VALUES (9100, 'MARIA TESTE', 10, "
      "930)",
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CLINICA, CD_CONVENIO, "
      "DT_INTERNA, DT_SAIDA) VALUES (9001, 1, 9501, 9100, '01', 930, CURRENT_DATE, CURRENT_DATE)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, ID_INTERNACAO, DT_CONTA, APRESENTACAO, "
      "CD_REGIME_INTER, CD_TISS_TIPO_SAIDA, CD_TISS_MOTIVO_SAIDA, CD_CID1, CD_CARATER_INTERNA_TISS) "
      "VALUES (9900, 1, 9100, 930, 9001, CURRENT_DATE, '03/2024', '1', '5', '11', 'A00', 'E')",
  });
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraConvenio(*registro);
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
