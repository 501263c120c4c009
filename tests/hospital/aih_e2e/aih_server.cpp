// The server of the AIH entry end-to-end test: fresh embedded demo databases with an admission of two
// presentations (the first without its AIH), one of a laparotomy and one with a daily entry, sessions whose
// main form opens it in the AIH entry form as the summary list will, and after the form closes shows what
// the database holds. Prints "PORT <n>" and serves until stdin closes.
#include "hospital/f_lancar_fatura_aih.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/formats.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/e2e_server.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

// Three buttons share one result label. Each opens the entry form on a seeded admission, waits for
// it to close and then queries the database, so the label shows stored rows and not the form's
// fields. A later click overwrites the earlier text.
class TfrmResumoTeste : public web::Form {
 public:
  TfrmResumoTeste() : Form("frmResumoTeste") {
    SetCaption("Internações de teste");
    auto* resultado = Add<web::Label>("lblGravado");
    Add<web::Button>("btnAbreInternacao", "Abrir internação")->OnClick = [resultado] {
      // The seeded admissions all carry CD_UNIDADE 1, the number passed here.
      dm().AbreUnidadeAtual(1);
      TfrmLancar_AIH& f = frmLancar_AIH();
      // The form takes the admission code, CD_INTERNACAO, while the query below uses the key,
      // ID_INTERNACAO. Two seeded rows, 9001 and 9002, share code 9501; only 9001, the one
      // inserted without an AIH, is read back.
      f._Internacao = 9501;
      f.SetTag(1);
      // The code and the tag are set before this call, and the lines after it run once the form
      // has closed.
      f.ShowModal();
      Tdm& d = dm();
      // The count is a subquery, so an admission without authorised procedures still yields its
      // row, with 0 in AUTORIZADOS.
      d.AbreLeitor(d.cdsGet_Data,
                   "SELECT I.AIH, I.CD_CID_PRINC, I.NRO_VIVOS, I.NRO_DECL_NASCTO, (SELECT COUNT(*) FROM "
                   "INTER_PROCED_AUTORIZADO A WHERE A.ID_INTERNACAO = I.ID_INTERNACAO) AS AUTORIZADOS FROM INTERNACAO I "
                   "WHERE I.ID_INTERNACAO = 9001");
      std::string texto = "gravado:";
      // This list, not the SELECT, fixes the order of the text: AUTORIZADOS is selected last but
      // printed third. With two authorised procedures, the third value after "gravado:" is 2.
      for (const char* c : {"AIH", "CD_CID_PRINC", "AUTORIZADOS", "NRO_VIVOS", "NRO_DECL_NASCTO"})
        texto += " " + d.cdsGet_Data.FieldByName(c).AsString();
      // The values are already copied into texto, so the reader can be closed before the label is
      // set.
      Tdm::FechaLeitor(d.cdsGet_Data);
      resultado->SetCaption(texto);
    };
    // The admission whose realised procedures are entered: its team's amounts once saved.
    Add<web::Button>("btnAbreRealizados", "Abrir internação da laparotomia")->OnClick = [resultado] {
      dm().AbreUnidadeAtual(1);
      TfrmLancar_AIH& f = frmLancar_AIH();
      // Code 9503 belongs to the row with key 9003, which the query below reads; the two numbers
      // must change together.
      f._Internacao = 9503;
      f.SetTag(1);
      f.ShowModal();
      Tdm& d = dm();
      // The order by CD_EQUIPE keeps the text the same from run to run. In SQL a null in either
      // amount makes the whole sum null.
      d.AbreLeitor(d.cdsGet_Data,
                   "SELECT CD_EQUIPE, VAL_SP_RATEADO_PROPRIO + VAL_SP_DIRETO_PROPRIO AS SP FROM "
                   "INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = 9003 ORDER BY CD_EQUIPE");
      std::string texto = "realizados:";
      // Each row adds a blank, its team code, an equals sign and the amount rescaled to four
      // decimals. With no realised rows the text stays "realizados:".
      for (d.cdsGet_Data.First(); !d.cdsGet_Data.Eof(); d.cdsGet_Data.Next())
        texto += " " + d.cdsGet_Data.FieldByName("CD_EQUIPE").AsString() + "=" +
                 d.cdsGet_Data.FieldByName("SP").AsDecimal().Rescale(4).ToString();
      Tdm::FechaLeitor(d.cdsGet_Data);
      resultado->SetCaption(texto);
    };
    // The admission whose daily entries are imported: what the database holds once the form closes.
    Add<web::Button>("btnAbreImportacoes", "Abrir internação das diárias")->OnClick = [resultado] {
      dm().AbreUnidadeAtual(1);
      TfrmLancar_AIH& f = frmLancar_AIH();
      // Code 9504 is the admission with key 9004, the one seeded with a daily entry.
      f._Internacao = 9504;
      f.SetTag(1);
      f.ShowModal();
      Tdm& d = dm();
      // RDB$DATABASE holds exactly one row, so both subqueries come back together even when
      // nothing was imported. COUNT then gives 0, and COALESCE turns a null mark into a dash: the
      // label would read "diárias: 0 -".
      d.AbreLeitor(d.cdsGet_Data,
                   "SELECT (SELECT COUNT(*) FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = 9004) AS LINHAS, "
                   "(SELECT COALESCE(MAX(FLG_AIH), '-') FROM INTER_PROCED_DIARIO WHERE ID_INTERNACAO = 9004) AS "
                   "MARCA FROM RDB$DATABASE");
      resultado->SetCaption("diárias: " + d.cdsGet_Data.FieldByName("LINHAS").AsString() + " " +
                            d.cdsGet_Data.FieldByName("MARCA").AsString());
      Tdm::FechaLeitor(d.cdsGet_Data);
    };
  }
};

}  // namespace
}  // namespace orv

int main() {
  using namespace orv;
  // The statements hold the numbers the buttons rely on. Keys 9001 and 9002 are the 04/2025 and
  // 06/2025 presentations of code 9501, and only the second has an AIH. Key 9003 also names its
  // realised procedure, with team members 902 to 904 registered for it. Key 9004 has one daily
  // row, quantity 2, of procedure 9302. Unit 1 is updated and not inserted, so it must already be
  // in the demo data.
  test::BancosTeste bancos({
      "UPDATE CADUNI SET CD_AUDITOR = '900' WHERE CD_UNIDADE = 1",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('900', 'DRA AUDITORA')",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('901', 'DR RESPONSAVEL')",
      "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('UNIFICADA', 'TABELA UNIFICADA')",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF) VALUES (1, 'SUS', '0', 'UNIFICADA')",
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, DATANASCIMENTO, SEXO, NCARTAO) VALUES (9100, "
      "'MARIA DA SILVA', 10, '1990-05-01', 'F', '898000000043208')",
      "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('K650', 'PERITONITE AGUDA', 'A', 'S')",
      "INSERT INTO CARATER_INTERNA (CD_CARATER_INTERNA, DE_CARATER_INTERNA) VALUES ('01', 'ELETIVO')",
      "INSERT INTO MODALIDADE_INTERNA (CD_MODALIDADE, DE_MODALIDADE) VALUES ('02', 'HOSPITALAR')",
      "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('01', 'CIRURGICA')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9301, 'UNIFICADA', "
      "'0407040161', 'LAPAROTOMIA EXPLORADORA')",
      "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0407040161', '02')",
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_CLINICA, "
      "CD_MEDICO_RESPONSAVEL, ID_PROCED, DT_INTERNA, DT_SAIDA, APRESENTACAO, CD_CARATER_INTERNA, "
      "FLG_REAPRESENTACAO) VALUES (9001, 1, 9501, 9100, 1, '01', '901', 9301, '2025-03-10', '2025-03-15', "
      "'04/2025', '01', 'N')",
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_CLINICA, "
      "CD_MEDICO_RESPONSAVEL, ID_PROCED, DT_INTERNA, DT_SAIDA, APRESENTACAO, AIH, CD_CARATER_INTERNA, "
      "FLG_REAPRESENTACAO) VALUES (9002, 1, 9501, 9100, 1, '01', '901', 9301, '2025-03-10', '2025-03-15', "
      "'06/2025', '1234567890127', '01', 'S')",
      // The unified table's values of 0407040161 in 2025-12 and the details the team dialog steers by.
      "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (9301, 175, 497.20, 139.99)",
      "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0407040161', 1)",
      "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0407040161', 10008)",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO) VALUES ('902', 'DR CIRURGIAO', 'L')",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO) VALUES ('903', 'DRA AUXILIAR', 'L')",
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO) VALUES ('904', 'DR ANESTESISTA', 'L')",
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_CLINICA, "
      "CD_MEDICO_RESPONSAVEL, ID_PROCED, ID_PROCED_REA, DT_INTERNA, DT_SAIDA, APRESENTACAO, AIH, CD_MODALIDADE, "
      "CD_CID_PRINC, CD_CARATER_INTERNA, CD_AUDITOR, FLG_REAPRESENTACAO) VALUES (9003, 1, 9503, 9100, 1, '01', "
      "'901', 9301, 9301, '2025-03-10', '2025-03-15', '04/2025', '2612100000026', '02', 'K650', '01', '900', 'N')",
      // An admission with one daily entry of the companion's rate to import.
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9302, 'UNIFICADA', "
      "'0802010040', 'DIARIA DE ACOMPANHANTE')",
      "INSERT INTO PROCED_TABUNIF (ID_PROCED, PTOS_ATO, VLR_SH, VLR_SP) VALUES (9302, 0, 8.00, 0)",
      "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_CLINICA, "
      "CD_MEDICO_RESPONSAVEL, ID_PROCED, DT_INTERNA, DT_SAIDA, APRESENTACAO, AIH, CD_MODALIDADE, CD_CID_PRINC, "
      "CD_CARATER_INTERNA, CD_AUDITOR, FLG_REAPRESENTACAO) VALUES (9004, 1, 9504, 9100, 1, '01', '901', 9301, "
      "'2025-03-10', '2025-03-15', '04/2025', '2612100000034', '02', 'K650', '01', '900', 'N')",
      "INSERT INTO INTER_PROCED_DIARIO (ID_PROCED_DIARIO, ID_INTERNACAO, DATA, ID_PROCED, CD_MEDICO, QTD) VALUES "
      "(1, 9004, '2025-03-11', 9302, '902', 2)",
  });
  // This is a reference into bancos, which therefore has to live until serving ends.
  Configuracao& config = bancos.config;
  web::ConfiguraServidor();
  web::ServerOptions options;
  // The factory builds a new form at each call, so no two sessions share a result label. The call
  // returns when serving ends, and its result becomes the exit code.
  return test::ServeForTests(options, test::SessaoBusca(config, [] { return std::make_unique<TfrmResumoTeste>(); }));
}
