// The server of the outpatient invoice end-to-end test: fresh embedded demo databases with the BPA
// closing of 01/2025 for units 1 (56,85) and 2 (10,00); sessions of the administrator in unit 1 showing
// the main form with the report forms registered. Prints "PORT <n>" and serves until stdin closes.
#include "platform/web/formats.h"
#include "reports/engine/u_relatorio_sessao.h"
#include "reports/forms/u_registro_relatorios.h"
#include "shell/f_main.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      "DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1",
      "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0214010015', 'GLICEMIA CAPILAR', 1.37)",
      "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0301010072', 'CONSULTA MEDICA', 10.00)",
      "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
      "VALUES (1, 'C', 1, '2025', '01', '0214010015', '223505', '010', 5)",
      "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
      "VALUES (2, 'C', 1, '2025', '01', '0301010072', '225125', '034', 5)",
      "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
      "VALUES (3, 'C', 2, '2025', '01', '0301010072', '225125', '050', 1)",
  });
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraRelatorios(*registro);
  registro->RegistraImpressao([](const std::string& titulo, report::Report& relatorio) {
    GerarImpressao(titulo, relatorio);
  });
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
