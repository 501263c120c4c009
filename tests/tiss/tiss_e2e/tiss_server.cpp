// The server of the TISS batch end-to-end test: fresh embedded demo databases with three attendance-sheet
// accounts of one insurer for 03/2025, two with a consultation launch, the third with a launch of a
// professional the insurer pays by fee; the real guide routines write them. Sessions of the administrator in unit 1 show the main form with the TISS form
// registered. Prints "PORT <n>" and serves until stdin closes.
#include "platform/web/formats.h"
#include "shell/f_main.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"
#include "tiss/u_registro_tiss.h"

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      "DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
      "VALUES (940, 'PLANO TISS', '1', '345678', '4567', '12')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO) VALUES (9400, 'JOÃO CONCEIÇÃO', 10, "
      "940)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, NFICHA, DT_CONTA, APRESENTACAO, TOTAL_GERAL) "
      "VALUES (9401, 1, 9400, 940, 9401, CURRENT_DATE, '03/2025', 85.50)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, NFICHA, DT_CONTA, APRESENTACAO, TOTAL_GERAL) "
      "VALUES (9402, 1, 9400, 940, 9402, CURRENT_DATE, '03/2025', 85.50)",
      "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, NFICHA, DT_CONTA, APRESENTACAO, TOTAL_GERAL) "
      "VALUES (9403, 1, 9400, 940, 9403, CURRENT_DATE, '03/2025', 85.50)",
      "UPDATE CADUNI SET CNES = 234567, RAZAOSOCIAL = 'HOSPITAL DEMO LTDA', CGC = '12.345.678/0002-00' "
      "WHERE CD_UNIDADE = 1",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR) VALUES ('E9401', 'DRA. ANA', 'CRM', "
      "'12345', 'SP')",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR, CPF) VALUES ('E9402', "
      "'DRA. CÉLIA CONCEIÇÃO', 'CRM', '777', 'SP', '111.222.333-96')",
      "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('E9402', 940, 'S')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (94001, '10101012', 'CONSULTA')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, 9401, '2025-03-05', 'E9401')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, 9402, '2025-03-06', 'E9401')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, 9403, '2025-03-07', 'E9401')",
      "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CD_TISS_TABELA, QTD_REAL, VALOR_UNIT, "
      "VALOR_TOTAL, DATA) VALUES (9401, 101, 'E9401', 94001, '22', 1, 85.50, 85.50, '2025-03-05')",
      "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CD_TISS_TABELA, QTD_REAL, VALOR_UNIT, "
      "VALOR_TOTAL, DATA) VALUES (9402, 101, 'E9401', 94001, '22', 1, 85.50, 85.50, '2025-03-06')",
      "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CD_TISS_TABELA, QTD_REAL, VALOR_UNIT, "
      "VALOR_TOTAL, DATA) VALUES (9403, 101, 'E9402', 94001, '22', 1, 85.50, 85.50, '2025-03-07')",
  });
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraTiss(*registro);
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
