// The server of the production list end-to-end test: fresh embedded demo databases with competence
// 03/2024 and two attendance sheets of unit 1, one of a specialty without CBO; sessions of the
// administrator in unit 1 showing the main form with the outpatient forms registered. Prints "PORT <n>"
// and serves until stdin closes.
#include "outpatient/u_registro_ambulatorial.h"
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
      "UPDATE OR INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('03', '2024', '2024-03-01', '2024-03-31') "
      "MATCHING (MES, ANO)",
      "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('9E1', 'ENFERMAGEM E2E', '223505')",
      "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('9E2', 'SEM CBO E2E', NULL)",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CNS) VALUES ('E2E01', 'DRA BEATRIZ E2E', '700000000000777')",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CNS) VALUES ('E2E02', 'DR CARLOS E2E', '700000000000778')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, NCARTAO) VALUES (9201, 'JOANA E2E', 'F', '898000000009201')",
      "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('E2E0000001', 'PROCEDIMENTO E2E')",
      "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('E2E0000001', '02')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO) VALUES (1, "
      "9301, 9201, '2024-03-10', 40, '9E1', 'E2E01')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9301, 1, 'E2E0000001')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, POSCONSULTA) "
      "VALUES (1, 9302, 9201, '2024-03-11', 40, '9E2', 'E2E02', 'S')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9302, 1, 'E2E0000001')",
  });
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraAmbulatorial(*registro);
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
