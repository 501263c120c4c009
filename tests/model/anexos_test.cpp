// The patient document and medicine classes on data: a few documents (one of a radiology request),
// medicines and continuous-use rows, inserted for this suite and removed after it.
#include <gtest/gtest.h>

#include "model/u_classe_anexos.h"
#include "model/u_classe_cadest_outros.h"
#include "model/u_classe_cadsocial_continuo.h"
#include "model/u_classe_documento_anexo.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using Tabela = std::vector<std::vector<std::string>>;

// Patient 3101 has documents 11 (older) and 12, 13 (same day); 14 belongs to no patient but to the
// radiology request 1/77 of patient 3101; 15 is patient 3102's.
const char* const kFixtureAnexosTest[] = {
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (3101, 'ANA ANEXO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (3102, 'BIA ANEXO')",
    "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (1, 'RG')",
    "INSERT INTO RX_REQUISICAO (CD_UNIDADE, RX_REQ_NUMERO, NMATRICULA, RX_REQ_DATA) VALUES (1, 77, 3101, "
    "'2024-03-05')",
    "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO, OBSERVACAO, DT_ANEXOU) VALUES "
    "(11, 3101, 1, 'antigo', '2024-01-01')",
    "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO, DT_ANEXOU) VALUES (12, 3101, 1, '2024-02-01')",
    "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO, DT_ANEXOU) VALUES (13, 3101, 1, '2024-02-01')",
    "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, ID_TIPO_ANEXO, OBSERVACAO, DT_ANEXOU, CD_UNIDADE, RX_REQ_NUMERO) "
    "VALUES (14, 1, 'torax', '2024-03-05', 1, 77)",
    "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, DT_ANEXOU) VALUES (15, 3102, '2024-04-01')",
    "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('A31', 'CHA DE ERVAS', 'FR', 'S')",
    "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, FLG_ATIVO) VALUES ('A32', 'INATIVO', 'N')",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1, FLG_ATIVO, FLG_RECEITA) VALUES ('P31', 'DIPIRONA', 'CP', 'T', 'S')",
    "INSERT INTO CADEST (CADPRO, DISC1, FLG_ATIVO, FLG_RECEITA) VALUES ('P32', 'SEM RECEITA', 'T', 'N')",
    "INSERT INTO CADEST (CADPRO, DISC1, FLG_ATIVO, FLG_RECEITA) VALUES ('P33', 'DESATIVADO', 'F', 'S')",
    "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CADPRO, FLG_DOSAGEM, TURNO, FREQUENCIA_TIPO) VALUES "
    "(3101, 1, 'P31', 'U', 'M', 'S')",
    "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO, FLG_DOSAGEM, TURNO, FREQUENCIA_TIPO) "
    "VALUES (3101, 2, 'A31', 'X', 'X', 'X')",
};

// Rows that name others go first: continuous use and documents before the request, the type, the
// products and the patients. The first four tables are emptied whole, while the last three lose
// only this fixture's keys, so rows of other suites stay there.
const char* const kLimpezaAnexosTest[] = {
    "DELETE FROM CADSOCIAL_CONTINUO",
    "DELETE FROM DOCUMENTO_ANEXO",
    "DELETE FROM RX_REQUISICAO",
    "DELETE FROM TIPO_ANEXO",
    "DELETE FROM CADEST WHERE CADPRO IN ('P31', 'P32', 'P33')",
    "DELETE FROM CADEST_OUTROS WHERE CD_MEDICAMENTO IN ('A31', 'A32')",
    "DELETE FROM CADSOCIAL WHERE NMATRICULA IN (3101, 3102)",
};

// The rows are inserted once for the suite and the tests only read them, so the tests may run in
// any order.
class Anexos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The array order counts: patients, the type and the request stand before the documents that
    // name them, and products before the continuous-use rows.
    for (const char* sql : kFixtureAnexosTest) Conexao().ExecuteDirect(sql);
  }
  static void TearDownTestSuite() {
    for (const char* sql : kLimpezaAnexosTest) Conexao().ExecuteDirect(sql);
  }
};

// Keeps the row order, so comparing the result also checks the query's sorting. No rows give an
// empty vector, and a row with too few columns throws through at().
std::vector<std::string> ColunaAnexosTest(const Tabela& linhas, size_t i) {
  std::vector<std::string> r;
  for (const auto& l : linhas) r.push_back(l.at(i));
  return r;
}

TEST_F(Anexos, DocumentsOfAPatientNewestFirstAndThroughTheirRequest) {
  const auto& d = TDocumento_anexo::Classe();
  // The class's text becomes a derived table, so positions 0, 1 and 2 are the key, the type and
  // the observation whatever else it selects. Each use adds the closing parenthesis.
  const std::string colunas = "SELECT ID_ANEXO, DE_TIPO_ANEXO, OBS FROM (";
  // Documents 12 and 13 share 2024-02-01, so the higher key decides between them. Document 14 has
  // no NMATRICULA and stays out of index 3.
  EXPECT_EQ(ColunaAnexosTest(Linhas(colunas + d.Get_SQL("FB", 3) + ")", {{"NMATRICULA", 3101}}), 0),
            (std::vector<std::string>{"13", "12", "11"}));
  // Index 7 also reaches document 14, through request 1/77 of patient 3101; its date, 2024-03-05,
  // puts it first.
  const Tabela com_requisicao = Linhas(colunas + d.Get_SQL("FB", 7) + ")", {{"NMATRICULA", 3101}});
  EXPECT_EQ(ColunaAnexosTest(com_requisicao, 0), (std::vector<std::string>{"14", "13", "12", "11"}));
  // Document 14 is stored with type 1, 'RG', yet a document of a request is labelled RADIOLOGIA.
  EXPECT_EQ(com_requisicao[0][1], "RADIOLOGIA");
  EXPECT_EQ(com_requisicao[0][2], "DATA: 05/03/2024 -> REQ: 77 OBS: torax");
  EXPECT_EQ(com_requisicao[3][1], "RG");
  EXPECT_EQ(com_requisicao[3][2], "antigo");
  // Document 15 has neither type nor observation and must still come out, without the other
  // patient's request.
  EXPECT_EQ(ColunaAnexosTest(Linhas(colunas + d.Get_SQL("FB", 7) + ")", {{"NMATRICULA", 3102}}), 0),
            (std::vector<std::string>{"15"}));
  // The signature column of index 8 is an empty blob, there to be filled.
  const Tabela assinatura = Linhas("SELECT ASSINATURA FROM (" + d.Get_SQL("FB", 8) + ")", {{"CD_PROF", 0}});
  // No row is expected for CD_PROF 0, so this shows that the text runs and has the column, not
  // what the column holds.
  EXPECT_TRUE(assinatura.empty());
}

TEST_F(Anexos, ContentsByAListOfKeysBindEachKey) {
  std::vector<data::TParam> params;
  const std::string sql = TAnexos::PorChaves({11, 12}, params);
  // One numbered placeholder per key, counted from 0, so the text depends on how many keys there
  // are and not on their values.
  EXPECT_EQ(sql, "SELECT * FROM ANEXOS WHERE ID_ANEXO IN (:ID_ANEXO_0, :ID_ANEXO_1)");
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[1].Value.AsInt64(), 12);
  params.clear();
  // An empty list must still give a statement that runs, which a bare IN () would not, and it must
  // match nothing.
  EXPECT_TRUE(Linhas(TAnexos::PorChaves({}, params), params, DatabaseKind::Photo).empty());
}

TEST_F(Anexos, PrescribableListHoldsActiveMedicinesAndProducts) {
  const Tabela linhas = Linhas("SELECT CADPRO, CD_MEDICAMENTO, CD_PRODUTO, DISC1, TIPO FROM (" +
                               TCadest_outros::Classe().Get_SQL("FB", 5) + ") ORDER BY DISC1");
  ASSERT_EQ(linhas.size(), 2u);
  // The two leading spaces belong to the product's description and sort it before CHA DE ERVAS,
  // though D comes after C. A32 and P33 are inactive and P32 has FLG_RECEITA 'N', so two rows
  // remain.
  EXPECT_EQ(linhas[0], (std::vector<std::string>{"P31", "", "P31", "  DIPIRONA", "P"}));
  EXPECT_EQ(linhas[1], (std::vector<std::string>{"", "A31", "A31", "CHA DE ERVAS", "O"}));
}

TEST_F(Anexos, ContinuousUseDecodesItsFlags) {
  const auto& c = TCadsocial_continuo::Classe();
  const Tabela linhas = Linhas(
      "SELECT CD_ITEM, DISC1, UNID1, PACIENTE, DOSAGEM, DESCRTURNO, TIPOFREQUENCIA FROM (" + c.Get_SQL("FB", 4) +
      ") ORDER BY CD_ITEM");
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0], (std::vector<std::string>{"1", "DIPIRONA", "CP", "ANA ANEXO", "Única", "Manhã", "Semana(s)"}));
  // Item 2 names a CADEST_OUTROS medicine, which supplies its description and unit. Its flags are
  // all 'X', a code without a meaning, and come out empty instead of dropping the row.
  EXPECT_EQ(linhas[1], (std::vector<std::string>{"2", "CHA DE ERVAS", "FR", "ANA ANEXO", "", "", ""}));
  // Get_SQLN: index 4's columns under the filters of the other indices.
  EXPECT_EQ(Linhas(c.Get_SQLN(3), {{"NMATRICULA", 3101}, {"CD_ITEM", 2}}).size(), 1u);
  // Index 1 finds nothing although the table holds two rows, and index 4, whose columns are
  // borrowed, has no variant of itself.
  EXPECT_TRUE(Linhas(c.Get_SQLN(1)).empty());
  EXPECT_EQ(c.Get_SQLN(4), "");
}

}  // namespace
}  // namespace orv::test
