// The server of the new-account end-to-end test: fresh embedded demo databases with an admission of a
// private insurer discharged today, without an account, whose plan bills daily rates, with a blood count
// requested and a drug dispensed during the stay; sessions of the administrator in unit 1 showing the main
// form with the insurer billing forms registered. Prints "PORT <n>" and serves until stdin closes.
#include "insurer/u_registro_convenio.h"
#include "platform/web/formats.h"
#include "shell/f_main.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

// Builds a database holding one finished admission and everything a new account for it needs, then
// serves the application's main form on it until the end-to-end test is done. The seed statements
// are written so that later rows can name earlier ones by key, from price table and procedures to
// plan, patient, admission and requests. The form registry is filled before serving starts and
// goes to the session factory together with the database configuration, so sessions can open the
// billing forms by their registered names.
int main() {
  using namespace orv;
  // Dates are relative to the run day: admission two days back, discharge today, blood count and
  // drug yesterday, so both fall inside the stay whenever the test runs. Admission 9001 ties both
  // requests to patient 9100 of insurer 930. The exam reaches its price through the shared code
  // 0202020380, which is CD_PROCED in EXAMES and CD_UNIFICADA in procedure 9802. UPDATE OR INSERT
  // serves rows the demo data may already hold; the plain inserts need their keys to be free.
  test::BancosTeste bancos({
      // One unit for the administrator: no chooser.
      "DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1",
      "UPDATE OR INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('00', 'PROPRIA') "
      "MATCHING (CD_TISS_TABELA)",
      "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('E2E', 'TABELA E2E', '00')",
      "UPDATE OR INSERT INTO TISS_MOTIVO_SAIDA (CD_TISS_MOTIVO_SAIDA, DE_TISS_MOTIVO_SAIDA) VALUES ('11', "
      "'ALTA CURADO') MATCHING (CD_TISS_MOTIVO_SAIDA)",
      "UPDATE OR INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A00', 'COLERA') MATCHING (CD_CID)",
      "UPDATE OR INSERT INTO CARATER_INTERNA (CD_CARATER_INTERNA, DE_CARATER_INTERNA, CD_CARATER_INTERNA_TISS) "
      "VALUES ('01', 'ELETIVO', 'E') MATCHING (CD_CARATER_INTERNA)",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, CD_TAB_DIA, "
      "CD_TAB_MED, TIPO_VALOR_MED) VALUES (930, 'LIVRE', '1', 'E2E', 'E2E', 'E2E', 'E2E', 'SIMPRO', 'V')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
      "VALUES (9801, 'E2E', '60010010', 'DIARIA APARTAMENTO', 100)",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, CD_UNIFICADA) "
      "VALUES (9802, 'E2E', '40301010', 'HEMOGRAMA E2E', 5, '0202020380')",
      "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, TIPO_DIARIA, ID_PROCED) VALUES (930, 'DIA', 'D', 9801)",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('E2EM', 'DRA E2E', '11111111111')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, CD_PLANO) "
      "VALUES (9100, 'MARIA TESTE', 10, 930, 'DIA')",
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CLINICA, CD_CONVENIO, "
      "CD_PLANO, DT_INTERNA, HR_INTERNA, DT_SAIDA, HR_SAIDA, FLG_REAPRESENTACAO, CD_CID_PRINC, "
      "CD_CARATER_INTERNA, APRESENTACAO) VALUES (9001, 1, 9501, 9100, '01', 930, 'DIA', CURRENT_DATE - 2, "
      "'08:00', CURRENT_DATE, '10:00', 'N', 'A00', '01', '03/2024')",
      "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED) VALUES ('E2EH', 'HEMOGRAMA', '0202020380')",
      "INSERT INTO EX_PROFISSIONAIS (CD_PROF, CD_MEDICO) VALUES (9901, 'E2EM')",
      "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, ID_INTERNACAO, DT_REQUER, HORA_REQUER, CD_PROF) "
      "VALUES (1, 9901, 9001, CURRENT_DATE - 1, '07:30', 9901)",
      "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 9901, 'E2EH', 'P')",
      "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, VAUNVEN) "
      "VALUES ('E2EP1', '9901', 'DIPIRONA E2E', 'CP', 'P', 'T', 2.50)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUNVEN) VALUES (1, 'E2EP1', 50, 50, 2.50)",
      "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, DATAS, HORAS, NMATRICULA, ID_INTERNACAO) "
      "VALUES (1, '2024', '99001', CURRENT_DATE - 1, '09:00', 9100, 9001)",
      "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2) VALUES (1, '2024', '99001', 1, 'E2EP1', 3)",
  });
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraConvenio(*registro);
  web::ServerOptions options;
  // The databases belong to a local of main, so they last until this call returns. The lambda
  // builds a new main form at every call rather than sharing one between sessions.
  return test::ServeForTests(
      options, test::SessaoBusca(bancos.config, [] { return std::make_unique<TMainForm>(); }, registro));
}
