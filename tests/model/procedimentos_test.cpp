// The procedure, SIGTAP and billing reference classes on rows of their own: joins that must not
// multiply rows, the fall-backs of the valuation texts, empty datasets over text codes, and a save
// through the provider with the classes' flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "model/u_classe_Cadproced.h"
#include "model/u_classe_Popm.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_Tabelas.h"
#include "model/u_classe_Tu_serv_class.h"
#include "model/u_classe_cadproced_caduni.h"
#include "model/u_classe_cbpa.h"
#include "model/u_classe_cid.h"
#include "model/u_classe_clinica.h"
#include "model/u_classe_pr_cih.h"
#include "platform/base/datetime.h"
#include "platform/data/sql_provider.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

// Procedure 1 is a CBHPM procedure valued like the AMB procedure A100 (2); procedure 3 names an AMB
// code no procedure has. SIGTAP code 0301010072 is in three price tables (4, 5, 6) and has an own
// price in units 1 and 2; unit 1 also prices a code that is not all digits, and clinic AB is one.
const char* const kLinhasProcedimentosTest[] = {
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('AMB92', 'AMB 92', 'T')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('CBHPM', 'CBHPM', 'T')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('UNIFICADA', 'UNIFICADA', 'T')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('TUSS', 'TUSS', 'T')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('PROPRIA', 'PROPRIA', NULL)",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('OUTRA', 'OUTRA', 'F')",
    "INSERT INTO PORTE_CBHPM (CD_PORTE, PORTEANEST, VALOR_PORTE) VALUES ('3A', '2', 100)",
    "INSERT INTO PORTE_CBHPM (CD_PORTE, PORTEANEST, VALOR_PORTE) VALUES ('4B', NULL, 250)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (1, 'CBHPM', 'C1', 'CIRURGIA A')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (2, 'AMB92', 'A100', 'AMB A')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (3, 'CBHPM', 'C2', 'CIRURGIA B')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
    "VALUES (4, 'UNIFICADA', '0301010072', 'CONSULTA MEDICA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
    "VALUES (5, 'TUSS', '0301010072', 'CONSULTA TUSS')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
    "VALUES (6, 'AMB92', '0301010072', 'CONSULTA AMB')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
    "VALUES (7, 'UNIFICADA', '0702030040', 'PROTESE')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
    "VALUES (8, 'TUSS', '0702030040', 'PROTESE TUSS')",
    "INSERT INTO PROCED_CBHPM (ID_PROCED, COD_AMB, PORTE, PORTEANEST) VALUES (1, 'A100', '4B', '2')",
    "INSERT INTO PROCED_CBHPM (ID_PROCED, COD_AMB) VALUES (3, 'ZZZ')",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, CUSTOOPER, FILME, NROAUX, PORTEANEST) VALUES (1, 10, 1.5, 0.25, 1, 3)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, CUSTOOPER, FILME, NROAUX, PORTEANEST) VALUES (2, 100, 20, 0.75, 2, 4)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, CUSTOOPER) VALUES (3, 7, 3)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR, VALOR_PAR) VALUES ('0301010072', 'CONSULTA MEDICA', 10, 15)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0601010019', 'EXAME A', 5)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0602020020', 'EXAME B', 6)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0603030030', 'EXAME C', 7)",
    "INSERT INTO CADPROCED_CADUNI (CD_UNIDADE, CD_PROCED, VALOR_UNI) VALUES (1, '0301010072', 11)",
    "INSERT INTO CADPROCED_CADUNI (CD_UNIDADE, CD_PROCED, VALOR_UNI) VALUES (2, '0301010072', 12)",
    "INSERT INTO CADPROCED_CADUNI (CD_UNIDADE, CD_PROCED, VALOR_UNI) VALUES (1, 'ABC01', 5)",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0601010019', '01')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0601010019', '05')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0603030030', '02')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010072', '01')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '02')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '01')",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0601010019', '01')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010072', '225125')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0601010019', '225125')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0602020020', '225124')",
    "INSERT INTO TU_SERVICO (CD_SERVICO, DE_SERVICO) VALUES ('001', 'SERVICO A')",
    "INSERT INTO TU_SERV_CLASS (CD_SERVICO, CD_CLASS, DE_CLASS) VALUES ('001', '001', 'CLASSE A')",
    "INSERT INTO TU_SERV_CLASS (CD_SERVICO, CD_CLASS, DE_CLASS) VALUES ('999', '001', 'SEM SERVICO')",
    "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', '0301010072')",
    "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0301010072')",
    "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('03', '0601010019')",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A00.9', 'COLERA')",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A00.', 'COLERA NE')",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('B20', 'HIV')",
    "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('01', 'CIRURGICA')",
    "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('AB', 'OUTRA')",
    "INSERT INTO POPM (CD_PROCED, CD_OPM, QTD) VALUES ('0301010072', '0702030040', 1)",
};

// The tables that get emptied when the suite ends. A table that gains rows in the list above has
// to be added here too, or those rows stay in the database for the suites that run after this one.
// CBPA has no rows above; it is listed because LatestCompetenceEnd inserts its own and could stop
// before its final DELETE.
const char* const kTabelasProcedimentosTest[] = {
    "TABELAS",          "PORTE_CBHPM", "PROCEDIMENTO", "PROCED_CBHPM", "PROCED_AMB", "CADPROCED",
    "CADPROCED_CADUNI", "PM",          "PR",           "PCBO",         "TU_SERVICO", "TU_SERV_CLASS",
    "PR_CIH",           "CID",         "CLINICA",      "POPM",         "CBPA"};

// The rows are loaded once and shared by every test of the fixture, so a test that writes must
// either undo its change or touch only values no other test reads. The two save tests take the
// second way: they leave procedure 6 with a new description and the POPM row with QTD 3.
class Procedimentos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* sql : kLinhasProcedimentosTest) Conexao().ExecuteDirect(sql);
  }
  // The DELETE has no condition, so rows that were in these tables before the suite are removed as
  // well.
  static void TearDownTestSuite() {
    for (const char* t : kTabelasProcedimentosTest) Conexao().ExecuteDirect(std::string("DELETE FROM ") + t);
  }
};

// Column `coluna` of every row of `sql`, sorted.
std::vector<std::string> ValoresDaColuna(const std::string& sql, const char* coluna,
                                         const std::vector<data::TParam>& params = {}) {
  // The caller gets the values with duplicates kept, so a join that multiplies rows shows up as a
  // repeated value and fails the comparison.
  data::TClientDataSet cds("cdsValores");
  Abre(cds, sql, params);
  std::vector<std::string> r;
  for (cds.First(); !cds.Eof(); cds.Next()) r.push_back(cds.FieldByName(coluna).AsString());
  // The order is that of text, not of numbers: "10" comes before "5". Expected lists must be
  // written in that order, and they say nothing about the ORDER BY of the query.
  std::sort(r.begin(), r.end());
  return r;
}

using Lista = std::vector<std::string>;

// Index 11 opens a procedure by its id, index 12 by its code. In both, the check for exactly one
// record guards against a join that finds several matches.
TEST_F(Procedimentos, CbhpmValuationTakesTheAmbEquivalent) {
  // NROAUX_AMB and PORTEANEST_AMB are compared as text so that a null can be expected as an empty
  // string; the PROCED_AMB row of procedure 3 sets neither.
  struct Caso {
    int id;
    const char* cod_amb;
    double ch_amb;
    const char* nroaux_amb;
    const char* porteanest_amb;
    double filme;
  };
  // CH_AMB is the sum of CH and CUSTOOPER. Procedure 1 names A100, the code of procedure 2, and so
  // gets 100 + 20 = 120 instead of the 10 + 1.5 of its own row. Procedure 3 names ZZZ and falls
  // back on its own 7 + 3 = 10.
  const Caso casos[] = {
      {1, "A100", 120, "2", "4", 0.25},  // the AMB procedure's units and cost; the film of its own AMB row
      {3, "ZZZ", 10, "", "", 0},         // no procedure has the code: its own AMB row
      {2, "A100", 120, "2", "4", 0.75},  // an AMB92 procedure is its own equivalent
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsCbhpm");
    Abre(cds, TProcedimento::Classe().Get_SQL("FB", 11), {{"ID_PROCED", c.id}});
    ASSERT_EQ(cds.RecordCount(), 1) << c.id;
    EXPECT_EQ(cds.FieldByName("COD_AMB").AsString(), c.cod_amb) << c.id;
    EXPECT_DOUBLE_EQ(cds.FieldByName("CH_AMB").AsFloat(), c.ch_amb) << c.id;
    EXPECT_EQ(cds.FieldByName("NROAUX_AMB").AsString(), c.nroaux_amb) << c.id;
    EXPECT_EQ(cds.FieldByName("PORTEANEST_AMB").AsString(), c.porteanest_amb) << c.id;
    // The film does not follow the equivalent: procedure 1 keeps its own 0.25 although A100 has
    // 0.75. Procedure 3 has no film value and reads as 0.
    EXPECT_DOUBLE_EQ(cds.FieldByName("FILME").AsFloat(), c.filme) << c.id;
  }
  // The size class and the anaesthetic size class each from their own PORTE_CBHPM row.
  data::TClientDataSet cds("cdsPorte");
  // Procedure C1 has size class 4B, worth 250, and anaesthetic class 2. Only the 3A row carries
  // PORTEANEST 2, so the second price is its 100. One join for both prices could not give this
  // pair.
  Abre(cds, TProcedimento::Classe().Get_SQL("FB", 12), {{"CD_PROCED", "C1"}});
  ASSERT_EQ(cds.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR_PORTE").AsFloat(), 250);
  EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR_PORTE_ANEST").AsFloat(), 100);
}

// The cost is folded into CH, 100 + 20 = 120, and CUSTOOPER then comes back as 0, so code that
// adds the two columns does not count the cost twice.
TEST_F(Procedimentos, AmbUnitsIncludeTheOperationalCost) {
  data::TClientDataSet cds("cdsAmb");
  Abre(cds, TProcedimento::Classe().Get_SQL("FB", 5), {{"ID_PROCED", 2}});
  ASSERT_EQ(cds.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(cds.FieldByName("CH").AsFloat(), 120);
  EXPECT_DOUBLE_EQ(cds.FieldByName("CUSTOOPER").AsFloat(), 0);
  // Index 6 finds the procedure by its code. C2 is procedure 3, whose own AMB row gives 7 + 3 =
  // 10.
  EXPECT_EQ(ValoresDaColuna(TProcedimento::Classe().Get_SQL("FB", 6), "CH", {{"CD_PROCED", "C2"}}), Lista{"10"});
}

// One row per procedure of the table, with the own price of the bound unit only.
TEST_F(Procedimentos, RegisterListTakesThePriceOfTheBoundUnit) {
  struct Caso {
    int unidade;
    const char* valor_uni;
  };
  // Unit 3 has no price row. It must still list both procedures, with a null price.
  for (const Caso& c : {Caso{1, "11"}, Caso{2, "12"}, Caso{3, ""}}) {
    data::TClientDataSet cds("cdsLista");
    Abre(cds, TProcedimento::Classe().Get_SQL("FB", 15), {{"CD_UNIDADE", c.unidade}, {"CD_TABELA", "UNIFICADA"}});
    // Procedures 4 and 7 are the two of table UNIFICADA. Code 0301010072 is priced in units 1 and
    // 2, so a join that ignored the bound unit would return procedure 4 twice and give three rows.
    ASSERT_EQ(cds.RecordCount(), 2) << c.unidade;
    // Locate also moves the dataset to the row it finds, and the reads below depend on that. It is
    // asserted because after a failed search they would check some other row.
    ASSERT_TRUE(cds.Locate("ID_PROCED", 4));
    // The price must be null exactly when the case expects none; a 0 in its place would fail,
    // since 0 is a price and null is the lack of one.
    EXPECT_EQ(cds.FieldByName("VALOR_UNI").IsNull(), *c.valor_uni == '\0') << c.unidade;
    // std::stod throws on an empty string, so the value is only converted when the case has one.
    if (*c.valor_uni) {
      EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR_UNI").AsFloat(), std::stod(c.valor_uni)) << c.unidade;
    }
    // The SUS and private prices come from the CADPROCED row of the code, so they are the same for
    // each unit, even unit 3.
    EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR_SUS").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(cds.FieldByName("VALOR_PAR").AsFloat(), 15);
    ASSERT_TRUE(cds.Locate("ID_PROCED", 7));
    EXPECT_TRUE(cds.FieldByName("VALOR_UNI").IsNull()) << "a code without a SUS register row";
  }
}

TEST_F(Procedimentos, SusRegisterFilters) {
  const auto& p = TCadproced::Classe();
  struct Caso {
    int indice;
    std::vector<data::TParam> params;
    Lista codigos;
  };
  // Index 11 is expected to give 0601010019 twice, for its modalities 01 and 05. 0602020020 has no
  // PM row and 0603030030 only modality 02, yet both appear once, so the join must keep procedures
  // without a match. For index 6, 0301010072 has registrations 01 and 02 and appears once, while
  // 0601010019 has only 01 and drops out.
  const Caso casos[] = {
      // Modalities 01 and 05 sit in the join: one row for each, one for a procedure with neither.
      {11, {}, {"0601010019", "0601010019", "0602020020", "0603030030"}},
      {15, {{"CD_CBO", "225125"}}, {"0301010072", "0601010019"}},
      {15, {{"CD_CBO", "225124"}}, {"0602020020"}},
      {15, {{"CD_CBO", "999999"}}, {}},
      // Only the rows of registration '02'.
      {6, {{"CD_PROCED", "0301010072"}}, {"0301010072"}},
      {6, {{"CD_PROCED", "0601010019"}}, {}},
      {12, {{"CD_PROCED", "0301010072"}}, {}},  // not active
  };
  for (const auto& c : casos)
    EXPECT_EQ(ValoresDaColuna(p.Get_SQL("FB", c.indice), "CD_PROCED", c.params), c.codigos) << "índice " << c.indice;
  // The rows of these three procedures were inserted with VLR_TOTA and no VALOR, so the VALOR
  // column of this query has to be filled from VLR_TOTA. The 5 appears twice because 0601010019
  // does.
  EXPECT_EQ(ValoresDaColuna(p.Get_SQL("FB", 11), "VALOR"), (Lista{"5", "5", "6", "7"})) << "the outpatient total";
}

// A classification whose service is missing is not listed.
TEST_F(Procedimentos, ServiceClassificationsNeedTheirService) {
  const auto& s = TTu_serv_class::Classe();
  EXPECT_EQ(ValoresDaColuna(s.Get_SQL("FB", 0), "DE_CLASS"), Lista{"CLASSE A"});
  // Service 999 does have a classification row, so the empty result comes from the join with
  // TU_SERVICO and not from a lack of rows to filter.
  EXPECT_EQ(ValoresDaColuna(s.Get_SQL("FB", 3), "DE_CLASS", {{"CD_SERVICO", "999"}}), Lista{});
  EXPECT_EQ(ValoresDaColuna(s.Get_SQL("FB", 2), "DE_SERVICO", {{"CD_SERVICO", "001"}, {"CD_CLASS", "001"}}),
            Lista{"SERVICO A"});
}

// PR_CIH rows hold only the registration code and the procedure, so the query itself has to supply
// the name. Code 01 gives CIH-C, and both 02 and 03 give CIH-I.
TEST_F(Procedimentos, CihRegistrationNames) {
  data::TClientDataSet cds("cdsCih");
  Abre(cds, TPr_cih::Classe().Get_SQL("FB", 0));
  std::vector<std::string> r;
  // Code and name are joined into one text so that sorting cannot separate a name from its code.
  for (cds.First(); !cds.Eof(); cds.Next())
    r.push_back(cds.FieldByName("CD_REGISTRO").AsString() + "=" + cds.FieldByName("DE_REGISTRO").AsString());
  std::sort(r.begin(), r.end());
  EXPECT_EQ(r, (Lista{"01=CIH-C", "02=CIH-I", "03=CIH-I"}));
}

TEST_F(Procedimentos, ReferenceTableFilters) {
  struct Caso {
    const TClasse_Base& classe;
    int indice;
    std::vector<data::TParam> params;
    const char* coluna;
    Lista valores;
  };
  // A text that joined PROCEDIMENTO on the code alone would return three descriptions for
  // 0301010072 and two for 0702030040. TCid index 3 leaves out B20, the one code without a point,
  // while index 99 lists all three under the column name CODIGO. ALFA and BETA are not inserted by
  // this fixture: the units must already be in the database.
  const Caso casos[] = {
      {TTabelas::Classe(), 3, {}, "CD_TABELA", {"AMB92", "CBHPM", "TUSS", "UNIFICADA"}},
      {TTabelas::Classe(), 4, {}, "CD_TABELA", {"OUTRA", "PROPRIA"}},  // a null flag is the user's
      {TTabelas::Classe(), 5, {{"DE_TABELA", "%PROP%"}}, "CD_TABELA", {"PROPRIA"}},
      {TCid::Classe(), 3, {}, "CD_CID", {"A00.", "A00.9"}},
      {TCid::Classe(), 99, {}, "CODIGO", {"A00.", "A00.9", "B20"}},
      {TClinica::Classe(), 3, {{"DE_CLINICA", "CIR%"}}, "CD_CLINICA", {"01"}},
      // The description joins take the unified table's rows: one row for a code in three tables.
      {TPopm::Classe(), 2, {{"CD_PROCED", "0301010072"}}, "PROCED_PRINC", {"CONSULTA MEDICA"}},
      {TPopm::Classe(), 4, {{"CD_OPM", "0702030040"}}, "PROCED_SEC", {"PROTESE"}},
      {TCadproced_caduni::Classe(), 2, {{"CD_PROCED", "0301010072"}}, "NOMEFANTASIA", {"ALFA", "BETA"}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ValoresDaColuna(c.classe.Get_SQL("FB", c.indice), c.coluna, c.params), c.valores)
        << c.coluna << " índice " << c.indice;
}

// The codes are text: the empty datasets compare them with text, so a code that is not all digits
// opens them as well.
TEST_F(Procedimentos, EmptyDatasetsOverTextCodes) {
  struct Caso {
    const TClasse_Base& classe;
    Lista colunas;
  };
  // Both tables hold a code that cannot be read as a number, ABC01 in CADPROCED_CADUNI and AB in
  // CLINICA. With digits-only rows, a comparison with a number could pass unnoticed.
  const Caso casos[] = {
      {TCadproced_caduni::Classe(), {"CD_UNIDADE", "CD_PROCED", "VALOR_UNI", "NOMEFANTASIA"}},
      {TClinica::Classe(), {"CD_CLINICA", "DE_CLINICA", "CD_TIPO_INTER"}},
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsVazio");
    // A failed conversion while the query opens would surface as an exception. The assertion ends
    // the test there, because the checks below need an open dataset.
    ASSERT_NO_THROW(Abre(cds, c.classe.Get_SQL("FB", 1))) << c.colunas[0];
    EXPECT_EQ(cds.RecordCount(), 0) << c.colunas[0];
    Lista colunas;
    for (size_t i = 0; i < cds.FieldCount(); ++i) colunas.push_back(cds.Fields(i).FieldName);
    // The names are compared unsorted, so the order of the columns in the query counts as well as
    // their presence, including the joined NOMEFANTASIA.
    EXPECT_EQ(colunas, c.colunas);
  }
}

// The query has to return one row even when CBPA is empty, so the first half must run before any
// competence is inserted.
TEST_F(Procedimentos, LatestCompetenceEnd) {
  const std::string sql = TCbpa::Classe().Get_SQL("FB", 4);
  auto vazio = Linhas(sql);
  // Asserted rather than expected, because the next line indexes the first row.
  ASSERT_EQ(vazio.size(), 1u);
  EXPECT_EQ(vazio[0], Lista{""}) << "one null row without competences";
  // February goes in before January, so a query that simply took the last inserted row would
  // return 31 January and fail.
  Conexao().ExecuteDirect(
      "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('02', '2024', '2024-02-01', '2024-02-29')");
  Conexao().ExecuteDirect(
      "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('01', '2024', '2024-01-01', '2024-01-31')");
  data::TClientDataSet cds("cdsCbpa");
  Abre(cds, sql);
  ASSERT_EQ(cds.RecordCount(), 1);
  ASSERT_EQ(cds.FieldCount(), 1u);
  EXPECT_EQ(cds.Fields(0).AsDate(), Date::FromYMD(2024, 2, 29));
  // Leaves CBPA empty again, as the first half of this test needs it when the suite's tests are
  // repeated.
  Conexao().ExecuteDirect("DELETE FROM CBPA");
}

// A procedure opened by its key and edited: only PROCEDIMENTO's own columns are written.
TEST_F(Procedimentos, ProcedureSaveWritesItsOwnColumns) {
  auto& con = Conexao();
  data::TSQLProvider dsp("dspProc", &con);
  std::string comando;
  // The hook runs during ApplyUpdates, before the record is written. It puts the class's flags on
  // the delta, since they decide which columns are written and which form the WHERE, and then
  // builds the command from that same delta so that its text can be checked.
  dsp.BeforeUpdateRecord = [&](data::TSQLProvider& p, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    TProcedimento::Classe().SetProviderFlags(d);
    comando = p.BuildCommand(d, "PROCEDIMENTO").sql;
  };
  data::TClientDataSet cds("cdsProc");
  cds.Provider = &dsp;
  Abre(cds, TProcedimento::Classe().Get_SQL("FB", 2), {{"ID_PROCED", 6}});
  cds.Edit();
  cds.FieldByName("DE_PROCED").SetAsString("CONSULTA AMB 92");
  // DE_TABELA is joined in from TABELAS. The edit is made on purpose, to show that it reaches
  // neither the UPDATE of PROCEDIMENTO nor the row of TABELAS.
  cds.FieldByName("DE_TABELA").SetAsString("não é gravado");
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(0), 0);
  // The exact text matters: a single column in SET shows that the joined edit was dropped, and a
  // WHERE on the key alone shows that the old description takes no part in finding the row.
  EXPECT_EQ(comando, "UPDATE PROCEDIMENTO SET DE_PROCED = ? WHERE ID_PROCED = ?");
  EXPECT_EQ(Linhas("SELECT DE_PROCED FROM PROCEDIMENTO WHERE ID_PROCED = 6"), std::vector<Lista>{{"CONSULTA AMB 92"}});
  // The description in TABELAS must still be the one inserted by the fixture.
  EXPECT_EQ(Linhas("SELECT DE_TABELA FROM TABELAS WHERE CD_TABELA = 'AMB92'"), std::vector<Lista>{{"AMB 92"}});
}

// A compatible prosthesis is updated by its two keys.
TEST_F(Procedimentos, ProsthesisRowIsUpdatedByItsKeys) {
  auto& con = Conexao();
  data::TSQLProvider dsp("dspPopm", &con);
  std::string comando;
  // Same arrangement as in the procedure save, with the flags of TPopm and the command for POPM.
  dsp.BeforeUpdateRecord = [&](data::TSQLProvider& p, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    TPopm::Classe().SetProviderFlags(d);
    comando = p.BuildCommand(d, "POPM").sql;
  };
  data::TClientDataSet cds("cdsPopm");
  cds.Provider = &dsp;
  Abre(cds, TPopm::Classe().Get_SQL("FB", 2), {{"CD_PROCED", "0301010072"}});
  ASSERT_EQ(cds.RecordCount(), 1);
  cds.Edit();
  cds.FieldByName("QTD").SetAsInteger(3);
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(0), 0);
  // Both keys must be in the WHERE. With CD_PROCED alone, the new quantity would be written to
  // every prosthesis of the procedure.
  EXPECT_EQ(comando, "UPDATE POPM SET QTD = ? WHERE CD_PROCED = ? AND CD_OPM = ?");
  EXPECT_EQ(Linhas("SELECT QTD FROM POPM"), std::vector<Lista>{{"3"}});
}

// The indices and database kinds each class gives a text for.
TEST(ProcedimentosClasses, IndicesAndKindsOfEachClass) {
  // kFb stands for classes with texts for FB only, kFbMssql for those that answer MSSQL with the
  // same indices.
  enum Regra { kFb, kFbMssql };
  struct Caso {
    const char* classe;
    Regra regra;
    std::set<int> indices;
  };
  // The digits in each name are the indices in the set, so k0129 holds 0, 1, 2 and 9.
  const std::set<int> k0129 = {0, 1, 2, 9}, k01239 = {0, 1, 2, 3, 9}, k012349 = {0, 1, 2, 3, 4, 9};
  std::set<int> cadproced;
  // TCadproced has a gap: index 4 gives no text although its neighbours do.
  for (int i = 0; i <= 15; ++i)
    if (i != 4) cadproced.insert(i);
  std::set<int> procedimento;
  for (int i = 0; i <= 16; ++i) procedimento.insert(i);
  const Caso casos[] = {
      {"TProcedimento", kFb, procedimento},
      {"TProced_tabunif", kFb, k0129},
      {"TProced_amb", kFbMssql, k0129},
      {"TProced_sih", kFbMssql, k0129},
      {"TProced_cbhpm", kFbMssql, k0129},
      {"TProced_sia", kFbMssql, k0129},
      {"TProced_conv_ch", kFbMssql, k01239},
      {"TCadproced", kFb, cadproced},
      {"TCadproced_caduni", kFb, k01239},
      {"TVs_tbproc", kFb, k01239},
      {"TTu_grupo_proced", kFb, k0129},
      {"TTu_subgrupo_proced", kFb, k0129},
      {"TTu_forma_organizacao", kFb, k0129},
      {"TTu_modalidade", kFb, k0129},
      {"TTu_servico", kFbMssql, k0129},
      {"TTu_serv_class", kFb, k01239},
      {"TCaduni_serv_class", kFb, k012349},
      {"TTu_tipo_registro", kFb, k0129},
      {"TTu_habilitacao", kFb, k0129},
      {"TTu_atributo", kFb, k0129},
      {"TTu_cbo", kFbMssql, k01239},
      {"TTu_check", kFb, k01239},
      {"TPcbo", kFbMssql, k0129},
      {"TPr", kFb, k0129},
      {"TPm", kFbMssql, k0129},
      {"TPtr", kFb, k01239},
      {"TPsrv", kFb, k01239},
      {"TPc", kFb, k01239},
      {"TPcs", kFb, k0129},
      {"TPopm", kFbMssql, {0, 1, 2, 3, 4, 9}},
      {"TPp", kFbMssql, k0129},
      {"TPcl", kFbMssql, k0129},
      {"TPr_cih", kFb, k0129},
      {"TPreg", kFb, k0129},
      {"TPreg_horario", kFb, k0129},
      {"TTabelas", kFbMssql, {0, 1, 2, 3, 4, 5, 9}},
      {"TCoeficientes", kFbMssql, k01239},
      {"TTiss_tabela", kFbMssql, k0129},
      {"TBrasindice", kFb, k0129},
      {"TCid", kFb, {0, 1, 2, 3, 9, 99}},
      {"TEspecialidades", kFb, k012349},
      {"TClinica", kFbMssql, k012349},
      {"TCbpa", kFb, k012349},
  };
  for (const auto& c : casos) {
    const TClasse_Base& classe = Entidade(c.classe).classe;
    // The kind is matched exactly, so lower-case "fb" and the empty string must give nothing, just
    // like an unknown kind.
    for (const std::string sgbd : {"FB", "MSSQL", "", "fb", "ORACLE"}) {
      const bool atende = sgbd == "FB" || (sgbd == "MSSQL" && c.regra == kFbMssql);
      // The range goes past both ends of the indices in use, from -1 to beyond the 99 of TCid, so
      // a text returned by a default branch would be caught.
      for (int i = -1; i <= 120; ++i)
        EXPECT_EQ(!classe.Get_SQL(sgbd, i).empty(), atende && c.indices.count(i) > 0)
            << c.classe << " '" << sgbd << "' " << i;
    }
  }
}

// Each class's particular columns; columns a class does not list keep their names as captions.
TEST(ProcedimentosClasses, PresentationOfTheirColumns) {
  const char* const kData = "!99/99/9999;1;_";
  const char* const kHora = "!99:99;1;_";
  // The defaults are expectations too: a case that stops after the caption still requires an empty
  // mask and a column that is not required. Only the size goes unchecked when it is left out.
  struct Caso {
    const char* classe;
    const char* coluna;
    const char* rotulo;  // nullptr: the column's name
    int tamanho = 0;     // 0: no size given
    const char* mascara = "";
    bool obrigatorio = false;
  };
  const Caso casos[] = {
      {"TProcedimento", "CD_PROCED", "Código", 15, "", true},
      {"TProcedimento", "DE_PROCED", "Descrição do Procedimento", 155},
      {"TProcedimento", "CD_GRUPO_LANCTO", "Grupo Lançto.", 3},
      {"TProcedimento", "CD_TUSS", nullptr},
      {"TProced_tabunif", "ID_PROCED", "ID_PROCED", 0, "", true},
      {"TProced_tabunif", "DT_VIG_INI", "DT_VIG_INI", 0, kData},
      {"TProced_tabunif", "DT_VIG_FIM", "DT_VIG_FIM", 0, kData},
      {"TProced_tabunif", "SEXO", "SEXO", 15},
      {"TProced_tabunif", "DESCRICAO", "DESCRICAO", 1000},
      {"TProced_tabunif", "DIAS_VIGENCIA", nullptr},
      {"TProced_amb", "ID_PROCED", "ID", 0, "", true},
      {"TProced_amb", "COD_AMB_TUSS", "Cod. AMB x TUSS", 11},
      {"TProced_amb", "PORTEANEST", "Porte Anestésico"},
      {"TProced_amb", "COD_AMB_CADPROCED", nullptr},
      {"TProced_sih", "PTOSANEST", "Pontos Anestesísta"},
      {"TProced_sih", "ADPERM", "Admite Perm. Maior?", 1},
      {"TProced_cbhpm", "PORTEANEST", "PORTEANEST", 3},
      {"TProced_cbhpm", "COD_AMB", "COD_AMB", 11},
      {"TProced_sia", "VALOR_PAR", "Valor Particular"},
      {"TProced_conv_ch", "CD_COE_ALTERNATIVO", "CD_COE_ALTERNATIVO", 5, "", true},
      {"TProced_conv_ch", "DE_PROCED", nullptr},
      {"TCadproced", "CD_PROCED", "Cód.Procedimento", 11, "", true},
      {"TCadproced", "DIGITOVERIF", "Dígito", 1},
      {"TCadproced", "TIPO_TABELA", "Tabela", 10},
      {"TCadproced", "VLR_TOTA", nullptr},
      {"TCadproced_caduni", "CD_PROCED", "CD_PROCED", 11, "", true},
      {"TCadproced_caduni", "CD_UNIDADE", "CD_UNIDADE", 0, "", true},
      {"TVs_tbproc", "PR_CODIGO", "Código", 0, "", true},
      {"TVs_tbproc", "CD_PROCED", "Procedimento BPA", 11},
      {"TTu_grupo_proced", "CD_GRUPO_PROCED", "CD_GRUPO_PROCED", 2},
      {"TTu_modalidade", "DE_MODALIDADE", "DE_MODALIDADE", 30},
      {"TTu_servico", "CD_SERVICO", "CD_SERVICO", 3, "", true},
      {"TTu_serv_class", "DE_CLASS", "DE_CLASS", 150},
      {"TTu_serv_class", "DE_SERVICO", nullptr},
      {"TTu_cbo", "CD_CBO", "CD_CBO", 6, "", true},
      {"TTu_check", "CD_PROCED", "CD_PROCED", 10, "", true},
      {"TTu_check", "CD_CHECK", "CD_CHECK", 0, "", true},
      {"TTu_check", "DE_REGRA", nullptr},
      {"TPcbo", "CD_CBO", "CD_CBO", 6, "", true},
      {"TPsrv", "CD_CLASS", "CD_CLASS", 3, "", true},
      {"TPopm", "CD_OPM", "CD_OPM", 11, "", true},
      {"TPopm", "PROCED_PRINC", nullptr},
      {"TPcl", "CD_CLINICA", "CD_CLINICA", 2, "", true},
      {"TPr_cih", "CD_REGISTRO", "CD_REGISTRO", 2, "", true},
      {"TPreg", "CD_REGRA", "CD_REGRA", 4, "", true},
      {"TPreg_horario", "HR_INI", "HR_INI", 0, kHora},
      {"TPreg_horario", "HR_FIM", "HR_FIM", 0, kHora},
      {"TTabelas", "CD_TISS_TABELA", "Cód. TISS", 2},
      {"TTabelas", "FLG_SYSTEM", "FLG_SYSTEM"},
      {"TCoeficientes", "ABRV_COE", "Abreviação", 5},
      {"TTiss_tabela", "DE_TISS_TABELA", "Tabela TISS", 65},
      {"TBrasindice", "CD_APRE", "CD_APRE", 4, "", true},
      {"TBrasindice", "DE_MEDI", "DE_MEDI", 105},
      {"TCid", "CD_CID", "Cód.CID", 5, "", true},
      {"TCid", "SUBCATEGORIA", "SubCategoria", 1},
      {"TEspecialidades", "CD_ESPEC", "CD_ESPEC", 3},  // nothing required, the key included
      {"TEspecialidades", "MSG_AGENDA", "MSG_AGENDA", 500},
      {"TClinica", "CD_CLINICA", "Cód.Clínica", 2, "", true},
      {"TClinica", "CD_TIPO_INTER", "Cód. TISS", 1},
      {"TCbpa", "ANO", "ANO", 4, "", true},
      {"TCbpa", "DT_FIM", "DT_FIM", 0, kData},
  };
  for (const auto& c : casos) {
    const TClasse_Base& classe = Entidade(c.classe).classe;
    data::TClientDataSet cds("cdsCampos");
    // The dataset is opened first because the properties are set on its fields, which come from
    // the query. Index 0 must therefore return each column named in the cases, joined ones
    // included.
    Abre(cds, classe.Get_SQL("FB", 0));
    classe.SetFieldsProperties(cds);
    const data::TField& f = cds.FieldByName(c.coluna);
    const std::string onde = std::string(c.classe) + "." + c.coluna;
    EXPECT_EQ(f.DisplayName(), c.rotulo ? c.rotulo : c.coluna) << onde;
    EXPECT_EQ(f.EditMask, c.mascara) << onde;
    EXPECT_EQ(f.Required, c.obrigatorio) << onde;
    // With no size given there is nothing to compare: the field then keeps whatever size the
    // column itself has.
    if (c.tamanho > 0) {
      EXPECT_EQ(f.Size, c.tamanho) << onde;
    }
  }
  // The cases above only sample some columns; this loop goes through the whole definition of the
  // three classes, so marking any of their columns as required fails here.
  for (const char* classe : {"TEspecialidades", "TTu_grupo_proced", "TTu_modalidade"})
    for (const auto& p : Entidade(classe).definicao().campos) EXPECT_FALSE(p.obrigatorio) << classe << "." << p.campo;
}

// Joined and computed columns a class writes (the provider skips those of other tables) or not.
TEST(ProcedimentosClasses, ProviderFlagsOfJoinedColumns) {
  struct Caso {
    const char* classe;
    const char* coluna;
    data::TProviderFlags flags;
  };
  // The flags of a key column: it is written, it takes part in the WHERE and it identifies the
  // row. pfInUpdate alone means written but not used to find the row, and 0 means the column stays
  // out of the command altogether.
  const data::TProviderFlags chave = data::pfInUpdate | data::pfInWhere | data::pfInKey;
  const Caso casos[] = {
      {"TTu_check", "DE_REGRA", data::pfInUpdate},
      {"TTu_check", "CD_CHECK", chave},
      {"TPr_cih", "DE_REGISTRO", data::pfInUpdate},
      {"TPr_cih", "CD_REGISTRO", chave},
      {"TProcedimento", "VALOR_PORTE", 0},
      {"TProcedimento", "CD_TISS_TABELA", 0},
      {"TProced_conv_ch", "CD_PROCED", 0},
      {"TProced_conv_ch", "CD_CONVENIO", chave},
      {"TPopm", "PROCED_SEC", 0},
      {"TPsrv", "CD_CLASS", chave},
      {"TCadproced_caduni", "NOMEFANTASIA", 0},
      {"TEspecialidades", "DE_CBO", 0},
      {"TVs_tbproc", "PROCED", 0},
      {"TTu_serv_class", "DE_SERVICO", 0},
  };
  for (const auto& c : casos) {
    const TClasse_Base& classe = Entidade(c.classe).classe;
    data::TClientDataSet cds("cdsFlags");
    // Index 1 returns no rows, which is enough here because the flags belong to the fields and not
    // to the data.
    Abre(cds, classe.Get_SQL("FB", 1));
    classe.SetProviderFlags(cds);
    // The whole flag set is compared, so an extra flag fails just as a lacking one does.
    EXPECT_EQ(cds.FieldByName(c.coluna).ProviderFlags, c.flags) << c.classe << "." << c.coluna;
  }
}

// A text column holds at least what its field lets one type.
TEST(ProcedimentosClasses, TextColumnsAreAsWideAsTheirFields) {
  // Runs over every registered class, not just the ones used in this suite, so a class added
  // elsewhere is checked as well.
  for (const auto& e : Entidades()) {
    data::TClientDataSet cds("cdsTabela");
    // The condition is false for each row, so the query brings only the column definitions. It is
    // sent to the database the entry names.
    Abre(cds, "SELECT * FROM " + e.definicao().tabela + " WHERE 1 = 0", {}, e.banco);
    for (const CampoPropriedade& p : e.definicao().campos) {
      const data::TField* f = cds.FindField(p.campo);
      // Skips what has no width to compare: a listed column that the table itself does not have,
      // such as a joined one, a column that is not text, and one without a given size.
      if (!f || f->DataType != data::FieldType::String || p.tamanho == 0) continue;
      // A wider column is fine, a narrower one is not: the field would accept text that the table
      // cannot hold. With a field size of 155, for instance, DE_PROCED needs a column of at least
      // 155.
      EXPECT_GE(f->Size, p.tamanho) << e.nome << "." << p.campo;
    }
  }
}

}  // namespace
}  // namespace orv::test
