// The stock and accreditation classes on rows of their own: the price row finds the Brasindice row from
// the product's 12-character code and falls back without a stock row, the stock position's headings, and
// the accreditation test of a professional at an insurer.
#include <gtest/gtest.h>

#include "model/u_classe_estoque.h"
#include "model/u_classe_medico_convenio.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

// Product P1 has stock in unit 1 only and the Brasindice code 001/12345/0001; P2 has a code no row has.
const char* const kLinhasEstoqueMedicoConvenioTest[] = {
    "INSERT INTO CADGRUPO (GRUPO, NOME) VALUES ('001', 'MEDICAMENTOS')",
    "INSERT INTO CADSUBGRUPO (GRUPO, SUBGRUPO, NOME) VALUES ('001', '002', 'ANTIBIOTICOS')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO, GRUPO, SUBGRUPO, BRASINDICE, VAUNVEN, VAUNVEN2) "
    "VALUES ('P1', '11', 'AMOXICILINA', 'P', 'T', '001', '002', '001123450001', 8.00, 9.00)",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO, GRUPO, SUBGRUPO, BRASINDICE) "
    "VALUES ('P2', '12', 'DIPIRONA', 'P', 'T', '001', '002', '001123450002')",
    "INSERT INTO BRASINDICE (CD_LABO, CD_MEDI, CD_APRE, VALOR, QTD_EMB, VALOR_UNT) VALUES ('001', '12345', '0001', "
    "30.00, 12, NULL)",
    "INSERT INTO BRASINDICE (CD_LABO, CD_MEDI, CD_APRE, VALOR, QTD_EMB, VALOR_UNT) VALUES ('012', '34500', '01', "
    "99.00, 1, 99.00)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUN1, VATO3, VATO4, VAUNVEN) "
    "VALUES (1, 'P1', 10, 4, 5.00, 24.00, 6.00, 0)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3) VALUES (1, 'P2', 5, 0)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (10, 'PLANO A')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (20, 'PLANO B')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M1', 10, 'S')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M1', 20, 'N')",
};

// Teardown works through this list from left to right, stock before product, product before
// subgroup, subgroup before group. The deletes have no condition, so they empty the whole table,
// including rows put there by someone else. A suite that needs rows in one of these tables has to
// insert its own.
const char* const kTabelasEstoqueMedicoConvenioTest[] = {"ESTOQUE",  "BRASINDICE", "CADEST",         "CADSUBGRUPO",
                                                         "CADGRUPO", "CONVENIOS",  "MEDICO_CONVENIO"};

// The rows are inserted once for the suite and shared by its tests. The tests just read them, so
// they can run in any order or alone.
class EstoqueMedicoConvenio : public ::testing::Test {
 protected:
  // The statements run in the order of the array, so groups exist before subgroups, subgroups
  // before products, and products before their stock.
  static void SetUpTestSuite() {
    for (const char* sql : kLinhasEstoqueMedicoConvenioTest) Conexao().ExecuteDirect(sql);
  }
  static void TearDownTestSuite() {
    for (const char* t : kTabelasEstoqueMedicoConvenioTest) Conexao().ExecuteDirect(std::string("DELETE FROM ") + t);
  }
};

// The code '001123450001' splits into 3, 5 and 4 characters, 001, 12345 and 0001, which is the key
// of the Brasindice row with VALOR 30. P2's code ends in 0002 and finds no row, yet the query must
// still return the product, with those columns null.
TEST_F(EstoqueMedicoConvenio, PriceRowFindsTheBrasindiceRowAndFallsBackWithoutStock) {
  struct Caso {
    int unidade;
    const char* cadpro;
    const char* valor;     // Brasindice VALOR
    const char* qtd_emb;
    const char* vaun1;     // stock purchase price, empty without a stock row
    const char* vaunven;   // stock sale price
    const char* cadest;    // register sale price
  };
  // Expected values are the text of the field, so 30.00 reads "30" and null reads "". That keeps a
  // stored zero apart from a missing value: P1's stock sale price is "0" in unit 1 and "" in unit
  // 2.
  const Caso casos[] = {
      {1, "P1", "30", "12", "5", "0", "8"},
      {2, "P1", "30", "12", "", "", "8"},  // no stock row in unit 2
      {1, "P2", "", "", "", "", ""},             // a code without its Brasindice row
  };
  for (const Caso& c : casos) {
    const auto linhas = Linhas(TEstoque::Classe().Get_SQL("FB", 6), {{"CD_UNIDADE", c.unidade}, {"CADPRO", c.cadpro}});
    // One row is required even without stock or a Brasindice match. A join that dropped the
    // product would give none, and one that also matched the second Brasindice row would give two.
    ASSERT_EQ(linhas.size(), 1u) << c.cadpro << " " << c.unidade;
    data::TClientDataSet cds("cdsPreco");
    Abre(cds, TEstoque::Classe().Get_SQL("FB", 6), {{"CD_UNIDADE", c.unidade}, {"CADPRO", c.cadpro}});
    EXPECT_EQ(cds.FieldByName("CADPRO").AsString(), c.cadpro);
    // The other Brasindice row has VALOR 99, so a wrong match would show here as 99 in place of
    // 30.
    EXPECT_EQ(cds.FieldByName("VALOR").AsString(), c.valor) << c.cadpro << " " << c.unidade;
    EXPECT_EQ(cds.FieldByName("QTD_EMB").AsString(), c.qtd_emb) << c.cadpro << " " << c.unidade;
    EXPECT_EQ(cds.FieldByName("VAUN1").AsString(), c.vaun1) << c.cadpro << " " << c.unidade;
    EXPECT_EQ(cds.FieldByName("VAUNVEN").AsString(), c.vaunven) << c.cadpro << " " << c.unidade;
    // The register price is a column of its own: 8 comes from CADEST.VAUNVEN, not from VAUNVEN2,
    // which is 9. The query does not put it in place of a zero stock price.
    EXPECT_EQ(cds.FieldByName("VAUNVEN_CADEST").AsString(), c.cadest) << c.cadpro << " " << c.unidade;
  }
}

// P2 has QUAN1 5 but QUAN3 0 and is left out, while P1 shows 4, its QUAN3, and not its QUAN1 of
// 10. Columns are read by position, so a change in the select order breaks these checks. Index 14
// gives the same product without the two heading rows, and a unit with nothing on hand gets no
// headings either.
TEST_F(EstoqueMedicoConvenio, StockPositionListsProductsOnHandUnderTheirHeadings) {
  const auto com_titulos = Linhas(TEstoque::Classe().Get_SQL("FB", 4), {{"CD_UNIDADE", 1}});
  ASSERT_EQ(com_titulos.size(), 3u);
  EXPECT_EQ(com_titulos[0][1] + " " + com_titulos[0][3], "000 MEDICAMENTOS");
  EXPECT_EQ(com_titulos[1][1] + " " + com_titulos[1][3], "002 ANTIBIOTICOS");
  EXPECT_EQ(com_titulos[2][2] + " " + com_titulos[2][5], "P1 4");
  const auto sem_titulos = Linhas(TEstoque::Classe().Get_SQL("FB", 14), {{"CD_UNIDADE", 1}});
  ASSERT_EQ(sem_titulos.size(), 1u);
  EXPECT_EQ(sem_titulos[0][2], "P1");
  EXPECT_TRUE(Linhas(TEstoque::Classe().Get_SQL("FB", 4), {{"CD_UNIDADE", 2}}).empty());
}

// Index 3 finds the link whatever its FLG_HONORARIO, while index 4 wants 'S': for M1 at insurer 20
// the first gives "N PLANO B" and the second no row.
TEST_F(EstoqueMedicoConvenio, AccreditationOfAProfessionalAtAnInsurer) {
  struct Caso {
    int indice;
    const char* medico;
    int convenio;
    const char* esperado;  // FLG_HONORARIO and NOME, empty without a row
  };
  const Caso casos[] = {
      {3, "M1", 10, "S PLANO A"}, {3, "M1", 20, "N PLANO B"}, {3, "M2", 10, ""},
      {4, "M1", 10, "S PLANO A"}, {4, "M1", 20, ""},
  };
  for (const Caso& c : casos) {
    const auto linhas =
        Linhas(TMedico_convenio::Classe().Get_SQL("FB", c.indice), {{"CD_MEDICO", c.medico}, {"CD_CONVENIO", c.convenio}});
    std::string r;
    // Fields are read just when a row exists. The joined text always contains a space, so building
    // it for an empty result could never equal the "" expected.
    if (!linhas.empty()) {
      data::TClientDataSet cds("cdsMC");
      Abre(cds, TMedico_convenio::Classe().Get_SQL("FB", c.indice),
           {{"CD_MEDICO", c.medico}, {"CD_CONVENIO", c.convenio}});
      r = cds.FieldByName("FLG_HONORARIO").AsString() + " " + cds.FieldByName("NOME").AsString();
    }
    EXPECT_LE(linhas.size(), 1u);
    EXPECT_EQ(r, c.esperado) << c.indice << " " << c.medico << " " << c.convenio;
  }
  // By professional alone the query lists both links, the 'N' one included.
  EXPECT_EQ(Linhas(TMedico_convenio::Classe().Get_SQL("FB", 2), {{"CD_MEDICO", "M1"}}).size(), 2u);
}

}  // namespace
}  // namespace orv::test
