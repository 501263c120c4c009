// The server of the hospital end-to-end test: fresh embedded demo databases holding the month 10/2025 of
// the SISAIH01 tests in unit 1, the first of them SUS, and one AIH of 11/2025; sessions of the administrator
// in unit 1 showing the main form with the hospital forms and the report forms registered (the summary
// list's AIH mirror). Prints "PORT <n>" and serves until stdin closes.
#include "hospital/u_registro_hospital.h"
#include "platform/web/formats.h"
#include "reporting/u_relatorio_sessao.h"
#include "reports/forms/u_registro_relatorios.h"
#include "shell/f_main.h"
#include "tests/hospital/dados_sisaih.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

int main() {
  using namespace orv;
  // One unit for the administrator: no chooser.
  test::BancosTeste bancos({"DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1"});
  {
    auto att = bancos.principal.Open();
    auto tx = att->Start();
    for (const std::string& sql : test::MesSobreUnidades()) att->Execute(*tx, sql);
    for (const std::string& sql : test::LinhasDoMes()) att->Execute(*tx, sql);
    // A SUS admission for the summary list.
    att->Execute(*tx, "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (1, 'SUS', '0')");
    att->Execute(*tx, "UPDATE INTERNACAO SET CD_CONVENIO = 1 WHERE ID_INTERNACAO = 101");
    // November's AIH of a patient whose phone carries the country code.
    att->Execute(*tx, "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, FONE) VALUES (4, 'LUIZA COSTA', 'F', "
                      "'5516333344445')");
    att->Execute(*tx, "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, "
                      "APRESENTACAO, DT_INTERNA, CD_MODALIDADE, CD_CLINICA) VALUES (110, 1, 40, 4, '3525100000055', "
                      "'11/2025', '2025-11-03', '02', '03')");
    tx->Commit();
  }
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraHospital(*registro);
  RegistraRelatorios(*registro);
  registro->RegistraImpressao(
      [](const std::string& titulo, report::Report& relatorio) { GerarImpressao(titulo, relatorio); });
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
