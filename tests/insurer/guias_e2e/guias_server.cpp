// The server of the insurer paper guides' end-to-end test: fresh embedded demo databases with the billing
// demo, its admission account (OTÁVIO RIBEIRO LIMA, SERRA SAÚDE) in 03/2025 with a visit by the
// professional the insurer pays fees to, its stored totals still without that fee; sessions of the
// administrator in unit 1 showing the main form with the report forms registered. Prints "PORT <n>" and
// serves until stdin closes.
#include "platform/web/formats.h"
#include "reporting/u_relatorio_sessao.h"
#include "reports/forms/u_registro_relatorios.h"
#include "schema/schema.h"
#include "shell/f_main.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

int main() {
  using namespace orv;
  test::BancosTeste bancos({"DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1"});
  {
    auto att = bancos.principal.Open();
    for (const auto& [nome, texto] : schema::BillingDemoScripts()) schema::ApplyScript(*att, texto);
    auto tx = att->Start();
    for (const char* sql : {
             "UPDATE CONTAS SET APRESENTACAO = '03/2025' WHERE CD_CONTA = 1",
             "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, CD_PROF_CONVENIO, FLG_HONORARIO) "
             "VALUES ('1001', 3, '45123', 'S')",
             "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, CD_TISS_TABELA, ID_PROCED, QTD_SOLIC, QTD_REAL, "
             "VALOR_UNIT, VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO) "
             "VALUES (1, 103, CURRENT_DATE - 1, '00', 202, 1, 1, 62.00, 62.00, '1001', '00')",
         })
      att->Execute(*tx, sql);
    tx->Commit();
  }
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraRelatorios(*registro);
  registro->RegistraImpressao(
      [](const std::string& titulo, report::Report& relatorio) { GerarImpressao(titulo, relatorio); });
  web::ServerOptions options;
  return test::ServeForTests(options, test::SessaoBusca(
                                          bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
