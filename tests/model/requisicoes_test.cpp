// The laboratory and imaging request classes on data: a patient born on 15/06/2010, an admission
// of an insurer whose SADT and hospital tables hold some of the exams' procedures, and requests
// of that admission with items in every status.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/u_classe_ex_requisicao.h"
#include "model/u_classe_rx_requisicao.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using Valores = std::vector<std::string>;
using Tabela = std::vector<Valores>;

// Runs in list order, so a row comes after those its keys name: insurer, patient, admission,
// exams, procedures, professionals, requests, items. The exams differ on purpose: HEMO81 and
// HEMO82 share a procedure listed in SADT81, GLIC81's is only in OUTRA81, which the insurer does
// not use, and URINA81 has none. Request 8503 has no admission, hour or professional, and its item
// has no status. A new row needs a matching delete in kLimpezaRequisicoesTest.
const char* const kFixtureRequisicoesTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_SADT, CD_TAB_HOSP) VALUES (811, 'PLANO RX', '1', "
    "'SADT81', 'HOSP81')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO) VALUES (8101, 'MARIA', 'F', '2010-06-15')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO) VALUES (8201, 1, "
    "81, 8101, 811)",
    "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED) VALUES ('HEMO81', 'HEMOGRAMA', '0202020380')",
    "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED) VALUES ('HEMO82', 'HEMOGRAMA 2', '0202020380')",
    "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED) VALUES ('GLIC81', 'GLICOSE', '0202010473')",
    "INSERT INTO EXAMES (CD_EXAME, DE_EXAME) VALUES ('URINA81', 'URINA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, CD_UNIFICADA) VALUES (8301, 'SADT81', "
    "'40304361', '0202020380')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, CD_UNIFICADA) VALUES (8302, 'HOSP81', "
    "'40805026', '0204030153')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, CD_UNIFICADA) VALUES (8303, 'OUTRA81', "
    "'40302040', '0202010473')",
    "INSERT INTO EX_PROFISSIONAIS (CD_PROF, NM_PROF, CD_MEDICO, CD_MEDICO_AIH) VALUES (8401, 'BIO', 'P81', 'A81')",
    "INSERT INTO EX_PROFISSIONAIS (CD_PROF, NM_PROF, CD_MEDICO) VALUES (8402, 'BIO 2', 'P82')",
    "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, NMATRICULA, DT_REQUER, HORA_REQUER, ID_INTERNACAO, CD_PROF, "
    "FLG_RN) VALUES (1, 8501, 8101, '2020-06-14', '08:30', 8201, 8401, 'N')",
    "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, NMATRICULA, DT_REQUER, HORA_REQUER, ID_INTERNACAO, CD_PROF, "
    "FLG_RN) VALUES (1, 8502, 8101, '2020-06-15', '10:00', 8201, 8402, 'S')",
    "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, NMATRICULA, DT_REQUER) VALUES (1, 8503, 8101, "
    "'2020-06-15')",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 8501, 'HEMO81', 'P')",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 8501, 'GLIC81', 'P')",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 8502, 'HEMO81', 'I')",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 8502, 'HEMO82', 'C')",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 8502, 'URINA81', 'I')",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME) VALUES (1, 8503, 'URINA81')",
    "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (8601, 'TORAX', '0204030153')",
    "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (8602, 'SEM TABELA', '0202020380')",
    "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (8603, 'TORAX 2', '0204030153')",
    "INSERT INTO RX_PROFISSIONAL (CD_RX_PROF, DE_RX_PROF, CD_MEDICO) VALUES (8701, 'TECNICO', 'P83')",
    "INSERT INTO RX_REQUISICAO (CD_UNIDADE, RX_REQ_NUMERO, NMATRICULA, DT_REQ, HR_REQ, ID_INTERNACAO, CD_RX_PROF) "
    "VALUES (1, 8801, 8101, '2020-06-14', '09:00', 8201, 8701)",
    "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 8801, 8601, 'S')",
    "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 8801, 8602, 'P')",
    "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 8801, 8603, 'R')",
};
// Items go before their requests, and requests before the exams, professionals, admission and
// patient they name, the reverse of the insertion. Rows are picked by the fixture's own number
// ranges, so a fixture row numbered outside them would stay in the database after the suite.
const char* const kLimpezaRequisicoesTest[] = {
    "DELETE FROM RX_REQ_ITEM WHERE RX_REQ_NUMERO = 8801",
    "DELETE FROM RX_REQUISICAO WHERE RX_REQ_NUMERO = 8801",
    "DELETE FROM RX_PROFISSIONAL WHERE CD_RX_PROF = 8701",
    "DELETE FROM RX_EXAME WHERE CD_RX_EXAME BETWEEN 8601 AND 8603",
    "DELETE FROM EX_REQ_ITENS WHERE NR_REQUI BETWEEN 8501 AND 8503",
    "DELETE FROM EX_REQUISICAO WHERE NR_REQUI BETWEEN 8501 AND 8503",
    "DELETE FROM EX_PROFISSIONAIS WHERE CD_PROF IN (8401, 8402)",
    "DELETE FROM PROCEDIMENTO WHERE ID_PROCED BETWEEN 8301 AND 8303",
    "DELETE FROM EXAMES WHERE CD_EXAME IN ('HEMO81', 'HEMO82', 'GLIC81', 'URINA81')",
    "DELETE FROM INTERNACAO WHERE ID_INTERNACAO = 8201",
    "DELETE FROM CADSOCIAL WHERE NMATRICULA = 8101",
    "DELETE FROM CONVENIOS WHERE CD_CONVENIO = 811",
};

// The rows are inserted once and shared by the tests below, which only read them. A test that
// changed a row would alter what the next ones see, since nothing is restored between tests.
class Requisicoes : public ::testing::Test {
 protected:
  // No transaction is opened here, so the rows are taken out by the deletes of TearDownTestSuite
  // and not by a rollback.
  static void SetUpTestSuite() {
    for (const char* sql : kFixtureRequisicoesTest) Conexao().ExecuteDirect(sql);
  }
  static void TearDownTestSuite() {
    for (const char* sql : kLimpezaRequisicoesTest) Conexao().ExecuteDirect(sql);
  }
};

// The columns `campos` of every row of `sql`.
Tabela ColunasRequisicoesTest(const std::string& sql, const std::vector<data::TParam>& params, const Valores& campos) {
  // Values are compared as text, which fixes their format in the expected tables: dates come out
  // as 15/06/2010 and numbers as bare digits. Rows keep the order of the query, and a query
  // without rows gives an empty Tabela.
  data::TClientDataSet cds("cdsColunas");
  Abre(cds, sql, params);
  Tabela r;
  for (cds.First(); !cds.Eof(); cds.Next()) {
    Valores linha;
    for (const auto& c : campos) linha.push_back(cds.FieldByName(c).AsString());
    r.push_back(linha);
  }
  return r;
}

TEST_F(Requisicoes, IndicesAndDatabaseKinds) {
  struct Caso {
    const TClasse_Base& classe;
    int ultimo;
  };
  // The second value is the last index that has a statement: 27 for laboratory requests, 9 for
  // imaging. A statement added to either class needs this number raised, or the first index past
  // it fails the loop.
  for (const Caso& c : {Caso{TEx_requisicao::Classe(), 27}, Caso{TRx_requisicao::Classe(), 9}}) {
    for (int i = -1; i <= 40; ++i) {
      // One comparison checks both sides of the range. For imaging, index 9 must give text and
      // index 10 none; -1 must give an empty string as well.
      EXPECT_EQ(!c.classe.Get_SQL("FB", i).empty(), i >= 0 && i <= c.ultimo) << i;
      // The database kind is matched with its case: "fb" gets no statement although "FB" does, and
      // the other kinds get an empty string at every index tried.
      for (const char* outro : {"MSSQL", "ORACLE", "fb", ""}) EXPECT_EQ(c.classe.Get_SQL(outro, i), "") << i;
    }
  }
  const auto& ex = TEx_requisicao::Classe();
  const auto& rx = TRx_requisicao::Classe();
  // These indices must return the very same text, so a change to one statement of a pair has to
  // reach the other.
  EXPECT_EQ(ex.Get_SQL("FB", 27), ex.Get_SQL("FB", 17));
  EXPECT_EQ(ex.Get_SQL("FB", 9), ex.Get_SQL("FB", 0));
  EXPECT_EQ(rx.Get_SQL("FB", 8), rx.Get_SQL("FB", 4));
  EXPECT_EQ(rx.Get_SQL("FB", 9), rx.Get_SQL("FB", 0));
  // Statement 1 of both classes is opened without parameters and must bring no rows, even with the
  // fixture's requests in the tables.
  for (const std::string& sql : {ex.Get_SQL("FB", 1), rx.Get_SQL("FB", 1)})
    EXPECT_EQ(Linhas(sql), Tabela{}) << sql;
}

// The newborn's name and birth date, and whole years: 9 the day before the tenth birthday, 10 on it.
TEST_F(Requisicoes, NewbornRuleAndAge) {
  // Request 8501 has FLG_RN 'N' and shows the patient's own data. 8502 has 'S', so the name gets
  // the prefix "RN DE " and the birth date becomes 15/06/2020, the date of the request, instead of
  // the patient's 15/06/2010.
  const auto& ex = TEx_requisicao::Classe();
  EXPECT_EQ(
      ColunasRequisicoesTest(ex.Get_SQL("FB", 2), {{"CD_UNIDADE", 1}, {"NR_REQUI", 8501}}, {"NOME", "DATANASCIMENTO"}),
      (Tabela{{"MARIA", "15/06/2010"}}));
  EXPECT_EQ(
      ColunasRequisicoesTest(ex.Get_SQL("FB", 2), {{"CD_UNIDADE", 1}, {"NR_REQUI", 8502}}, {"NOME", "DATANASCIMENTO"}),
      (Tabela{{"RN DE MARIA", "15/06/2020"}}));
  // Newest request first; rows of one date in any order.
  Tabela historico =
      ColunasRequisicoesTest(ex.Get_SQL("FB", 5), {{"NMATRICULA", 8101}}, {"NR_REQUI", "CD_EXAME", "IDADE"});
  // Two items of 8501, three of 8502 and one of 8503 make six: the history also keeps the item
  // with status 'C' and the one with no status. The assertion stops the test here on a wrong
  // count, since back() on an empty vector is undefined.
  ASSERT_EQ(historico.size(), 6u);
  // 8501 is the only request of 14/06/2020, so its place at the end is certain. 8502 and 8503
  // share 15/06/2020 and either may come first, which is why the first row is not checked.
  EXPECT_EQ(historico.back()[0], "8501");
  // Sorting makes the comparison independent of the order within a date. It has to come after the
  // check of the last row, which needs the order of the query.
  std::sort(historico.begin(), historico.end());
  // Age is counted at the date of the request. The newborn request 8502 gives 0 though it has the
  // same date as 8503, where the patient is 10.
  EXPECT_EQ(historico,
            (Tabela{{"8501", "GLIC81", "9"},
                    {"8501", "HEMO81", "9"},
                    {"8502", "HEMO81", "0"},
                    {"8502", "HEMO82", "0"},
                    {"8502", "URINA81", "0"},
                    {"8503", "URINA81", "10"}}));
  // The X-ray request is of 14/06/2020, hence age 9. N_ITENS is 3 because items in status 'S', 'P'
  // and 'R' are all counted.
  EXPECT_EQ(ColunasRequisicoesTest(TRx_requisicao::Classe().Get_SQL("FB", 2),
                                   {{"CD_UNIDADE", 1}, {"RX_REQ_NUMERO", 8801}}, {"PACIENTE", "IDADE", "N_ITENS"}),
            (Tabela{{"MARIA", "9", "3"}}));
}

// What an insurer account of the admission bills: items done, with a procedure in the insurer's
// SADT table (exams) or hospital table (X-rays); the professional's AIH code before his own.
TEST_F(Requisicoes, ExamsOfAnAdmissionForTheAccount) {
  const Valores campos = {"DATA", "HORA", "CD_MEDICO", "ID_PROCED_1", "CD_TABELA_1", "CD_PROCED_1", "CD_TAB_SADT"};
  // Of the five items on the admission's two requests, only HEMO81 is billed, once for each
  // request. GLIC81 has no procedure in SADT81, URINA81 has none at all, and HEMO82 has one but is
  // in status 'C'. Professional 8401 has an AIH code, so A81 wins over P81; 8402 has none and
  // falls back to P82.
  EXPECT_EQ(ColunasRequisicoesTest(TEx_requisicao::Classe().Get_SQL("FB", 27), {{"ID_INTERNACAO", 8201}}, campos),
            (Tabela{{"14/06/2020", "08:30", "A81", "8301", "SADT81", "40304361", "SADT81"},
                    {"15/06/2020", "10:00", "P82", "8301", "SADT81", "40304361", "SADT81"}}));
  // Exam 8601 alone passes. 8602 has a procedure in SADT81 but not in the hospital table, and 8603
  // maps to the same procedure as 8601 but its item is in status 'R'. CD_TAB_SADT still shows the
  // insurer's SADT table, although the match was made in HOSP81.
  EXPECT_EQ(ColunasRequisicoesTest(TRx_requisicao::Classe().Get_SQL("FB", 8), {{"ID_INTERNACAO", 8201}}, campos),
            (Tabela{{"14/06/2020", "09:00", "P83", "8302", "HOSP81", "40805026", "SADT81"}}));
  EXPECT_EQ(Linhas(TEx_requisicao::Classe().Get_SQL("FB", 27), {{"ID_INTERNACAO", 9999}}), Tabela{});
}

// The latest other request holding the exam or a similar one.
TEST_F(Requisicoes, LatestOtherRequestOfAnExam) {
  const std::string sql = TEx_requisicao::Classe().Get_SQL("FB", 22);
  // The request passed in NR_REQUI is left out of its own search, so 8501 finds 8502. That request
  // holds both HEMO81 and HEMO82, yet a single row comes back.
  EXPECT_EQ(ColunasRequisicoesTest(sql, {{"NMATRICULA", 8101}, {"NR_REQUI", 8501}, {"CD_EXAME", std::string("HEMO81")}},
                                   {"NR_REQUI"}),
            (Tabela{{"8502"}}));
  // URINA81 is also in 8503, but that item was inserted without FLAG_SITUACAO, so the search from
  // 8502 finds nothing.
  EXPECT_EQ(ColunasRequisicoesTest(
                sql, {{"NMATRICULA", 8101}, {"NR_REQUI", 8502}, {"CD_EXAME", std::string("URINA81")}}, {"NR_REQUI"}),
            Tabela{})
      << "an item without status nor external laboratory does not count";
}

}  // namespace
}  // namespace orv::test
