// The server of the report forms' end-to-end test: fresh embedded demo databases with the BPA closing
// of 01/2025 for units 1 (56,85) and 2 (10,00), and two sheets of today of unit 1 with the procedures of
// the unified table's lookup; sessions of the administrator in unit 1 showing the main form with the
// report forms registered. Prints "PORT <n>" and serves until stdin closes.
#include "platform/web/formats.h"
#include "reporting/u_relatorio_sessao.h"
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
      "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('UNIFICADA', 'SUS')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
      "VALUES (9301, 'UNIFICADA', '0301010072', 'CONSULTA MEDICA')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
      "VALUES (9302, 'UNIFICADA', '0214010015', 'GLICEMIA CAPILAR')",
      "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010072', '01')",
      "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0214010015', '01')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9401, 'JOANA DA SILVA')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9402, 'MARCOS PEREIRA')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA) VALUES (1, 9501, 9401, CURRENT_DATE)",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9501, 1, '0301010072')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA) VALUES (1, 9502, 9402, CURRENT_DATE)",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9502, 1, '0214010015')",
      // The procedures performed by patient: two patients with sheets of a specialty.
      "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('901', 'CLINICA GERAL', '225125')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9403, 'LUCAS PROCEDIMENTO')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC) VALUES (1, 9503, 9403, CURRENT_DATE, '901')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9503, 1, '0301010072')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_ESPEC) VALUES (1, 9504, 9401, CURRENT_DATE, '901')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9504, 1, '0214010015')",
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
