// The server of the BPA closing end-to-end test: fresh embedded demo databases with competence 11/2025
// and one attendance sheet of unit 1 (CNES 2345678) with three lines of 0301010064 and a RAAS sheet; sessions of the
// administrator in unit 1, their clock at 01/12/2025, showing the main form with the outpatient forms
// registered. Prints "PORT <n>"
// and serves until stdin closes.
#include "outpatient/u_registro_ambulatorial.h"
#include "platform/base/datetime.h"
#include "platform/web/formats.h"
#include "shell/u_sessao.h"
#include "shell/f_main.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

int main() {
  using namespace orv;
  test::BancosTeste bancos({
      // One unit for the administrator: no chooser.
      "DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 1 AND CD_UNIDADE <> 1",
      "UPDATE CADUNI SET CNES = 2345678 WHERE CD_UNIDADE = 1",
      "UPDATE OR INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('11', '2025', '2025-11-01', '2025-11-30') "
      "MATCHING (MES, ANO)",
      "UPDATE OR INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, CGC, MUNICIPIO) VALUES (1, 'PREFEITURA MUNICIPAL DE "
      "SÃO PAULO - SECRETARIA DA SAÚDE', '46.395.000/0001-39', 'SECRETARIA MUNICIPAL DE SAÚDE') MATCHING (CONT)",
      "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('9F1', 'CLINICA E2E', '225125')",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CNS) VALUES ('F2E01', 'DRA FECHAMENTO E2E', '700000000000779')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, NCARTAO) VALUES (9211, 'JOANA E2E', 'F', '898000000009211')",
      "UPDATE OR INSERT INTO CADPROCED (CD_PROCED, NOME, VALIDA_IDADE) VALUES ('0301010064', 'CONSULTA', 'N') "
      "MATCHING (CD_PROCED)",
      "UPDATE OR INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010064', '01') MATCHING (CD_PROCED, CD_REGISTRO)",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO) VALUES (1, "
      "9311, 9211, '2025-11-10', 40, '9F1', 'F2E01')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9311, 1, '0301010064')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9311, 2, '0301010064')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9311, 3, '0301010064')",
      // A RAAS sheet of the same patient.
      "UPDATE CADUNI SET CD_MUNICIPIO = '3550308' WHERE CD_UNIDADE = 1",
      "UPDATE OR INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301080208', 'ATENDIMENTO PSICOSSOCIAL') "
      "MATCHING (CD_PROCED)",
      "UPDATE OR INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301080208', 'AA') MATCHING (CD_PROCED, CD_REGISTRO)",
      // Its patient, 17 years old, has a name and a mother's name over 30 characters, a CEP of nine digits
      // and phones of twelve and thirteen.
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, NCARTAO, MAE, DATANASCIMENTO, CD_RACA, CEP, FONE, CELULAR) "
      "VALUES (9212, 'JOSÉ DA CONCEIÇÃO CAVALCANTI DE ALBUQUERQUE', 'M', '898000000009212', 'MARIA DA CONCEIÇÃO "
      "CAVALCANTI DE ALBUQUERQUE', '2008-03-14', '1', '13870-0001', '(11)3456-789012', '11 98765-432109')",
      "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, FLG_RAAS, "
      "DT_ADMISSAO_RAAS) VALUES (1, 9312, 9212, '2025-11-11', 17, '9F1', 'F2E01', 'S', '2025-11-01')",
      "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 9312, 1, '0301080208')",
  });
  web::ConfiguraServidor();
  auto registro = std::make_shared<TRegistroFormularios>();
  RegistraAmbulatorial(*registro);
  web::ServerOptions options;
  return test::ServeForTests(
      options, test::SessaoBusca(
                   bancos.config,
                   [] {
                     // The RAAS header carries the day of the export: the expected file's.
                     dm().Relogio = [] { return DateTime{Date::FromYMD(2025, 12, 1), Time::FromHMS(9, 0, 0)}; };
                     return std::make_unique<TMainForm>();
                   },
                   registro));
}
