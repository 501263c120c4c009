// The BPA kind: the ordered table over plain values, worked by hand, and the same cases read by its SQL
// CASE against the database (codes and units inserted in a transaction rolled back after the suite).
#include <gtest/gtest.h>

#include "model/u_tipo_bpa.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using tipo_bpa::Dados;
using tipo_bpa::Origem;

// The values are the CD_UNIDADE codes that TipoBpaSql inserts into CADUNI as literals, so both
// places must change together.
enum Unidade { Outra = 81, Prioritaria = 82, ComA = 83, ComB = 84 };

// One entry serves both tests: OrderedTable turns it into plain values, and CaseReadsTheSameTable
// looks up the rows inserted under its codigo. registro is the register expected to decide the
// case, which need not be the first in registros.
struct Caso {
  const char* codigo;  // the code the SQL reads the case by
  std::vector<std::string> registros, regras;
  Unidade unidade;
  Origem origem;
  const char* tipo;
  const char* registro;  // " TR"
};

// Entries that share a codigo must repeat the same registros and regras, because the suite inserts
// them from the first such entry only. K01 has neither, so its kind depends on the origin alone:
// "X" for PROD and VISA, empty for FA and FAProducao. An empty kind does not imply an empty
// register: K10 at an ordinary unit gives "" with CC.
const Caso kCasos[] = {
    {"K01", {}, {}, Outra, Origem::PROD, "X", ""},
    {"K01", {}, {}, Outra, Origem::VISA, "X", ""},
    {"K01", {}, {}, Prioritaria, Origem::FA, "", ""},
    {"K01", {}, {}, Outra, Origem::FAProducao, "", ""},
    {"K02", {"01", "02"}, {}, Outra, Origem::FA, "C", "01"},
    {"K03", {"02", "03"}, {}, Prioritaria, Origem::SADT, "I", "02"},
    {"K04", {"BB"}, {}, Prioritaria, Origem::FA, "I", "BB"},
    {"K04", {"BB"}, {}, Outra, Origem::FA, "C", "BB"},
    {"K05", {"BB"}, {"0012"}, Prioritaria, Origem::SADT, "I", "BB"},
    {"K05", {"BB"}, {"0012"}, Outra, Origem::SADT, "C", "BB"},
    {"K06", {"BB"}, {"0001"}, ComA, Origem::FA, "I", "BB"},
    {"K06", {"BB"}, {"0001"}, Outra, Origem::FA, "C", "BB"},
    {"K07", {"BB"}, {"0001", "0012"}, ComA, Origem::FA, "C", "BB"},
    {"K08", {"CC"}, {"0004"}, ComB, Origem::PROD, "I", "CC"},
    {"K08", {"CC"}, {"0004"}, Outra, Origem::PROD, "C", "CC"},
    {"K08", {"CC"}, {"0004"}, Outra, Origem::VISA, "", "CC"},
    {"K08", {"CC"}, {"0004"}, ComB, Origem::VISA, "", "CC"},
    {"K09", {"BB"}, {"0001", "0004"}, ComB, Origem::SADT, "C", "BB"},
    {"K10", {"CC"}, {"0099"}, Outra, Origem::FA, "", "CC"},
    {"K10", {"CC"}, {"0099"}, Prioritaria, Origem::FA, "I", "CC"},
    {"K11", {"DD", "02"}, {}, Outra, Origem::FA, "C", "DD"},
    {"K12", {"AA"}, {}, Outra, Origem::FA, "", "AA"},
    // Row 7 before row 8: '02' decides over BB's rule 0001 with habilitation A.
    {"K13", {"02", "CC", "BB"}, {"0001"}, ComA, Origem::SADT, "I", "02"},
    // Row 11 after every BB/CC/DD row: a rule 0099 code with '03' is individual by its '03'.
    {"K14", {"03", "DD"}, {"0099"}, Outra, Origem::PROD, "I", "03"},
};

// Each unit kind sets at most one flag, and Outra sets none. The flags must say the same as the
// CADUNI and CADUNI_HABILITACAO rows of the suite, or the two tests would judge different units.
Dados DadosDe(const Caso& c) {
  Dados d;
  d.registros = c.registros;
  d.regras = c.regras;
  d.prioritaria = c.unidade == Prioritaria;
  d.habilitacao_a = c.unidade == ComA;
  d.habilitacao_b = c.unidade == ComB;
  return d;
}

const char* Nome(Origem o) {
  switch (o) {
    case Origem::FA: return "FA";
    case Origem::FAProducao: return "FA*";
    case Origem::PROD: return "PROD";
    case Origem::SADT: return "SADT";
    case Origem::VISA: return "VISA";
  }
  return "";
}

// Works without a database, so a failure here points to Classifica and one in the SQL test alone
// points to the CASE text.
TEST(TipoBpa, OrderedTable) {
  for (const Caso& c : kCasos) {
    const auto r = tipo_bpa::Classifica(DadosDe(c), c.origem);
    EXPECT_EQ(r.tipo, c.tipo) << c.codigo << " " << Nome(c.origem) << " unidade " << c.unidade;
    EXPECT_EQ(r.registro, c.registro) << c.codigo << " " << Nome(c.origem) << " unidade " << c.unidade;
  }
}

class TipoBpaSql : public ::testing::Test {
 protected:
  // The rows stay uncommitted until the rollback, so only queries inside this transaction can see
  // them.
  static void SetUpTestSuite() {
    auto& con = Conexao();
    con.StartTransaction();
    con.ExecuteDirect("INSERT INTO CADUNI (CD_UNIDADE, FLG_PRIORIDADE_BPI) VALUES (81, 'N')");
    con.ExecuteDirect("INSERT INTO CADUNI (CD_UNIDADE, FLG_PRIORIDADE_BPI) VALUES (82, 'S')");
    // A NULL priority flag has to read as not priority, as DadosDe does for ComA.
    con.ExecuteDirect("INSERT INTO CADUNI (CD_UNIDADE, FLG_PRIORIDADE_BPI) VALUES (83, NULL)");
    con.ExecuteDirect("INSERT INTO CADUNI (CD_UNIDADE, FLG_PRIORIDADE_BPI) VALUES (84, 'N')");
    // Unit 83 gets two habilitations, so the CASE is also tried on a unit with more than one row
    // there.
    con.ExecuteDirect("INSERT INTO CADUNI_HABILITACAO (CD_UNIDADE, CD_HABILITACAO) VALUES (83, '0405')");
    con.ExecuteDirect("INSERT INTO CADUNI_HABILITACAO (CD_UNIDADE, CD_HABILITACAO) VALUES (83, '0101')");
    con.ExecuteDirect("INSERT INTO CADUNI_HABILITACAO (CD_UNIDADE, CD_HABILITACAO) VALUES (84, '0301')");
    std::set<std::string> feitos;
    for (const Caso& c : kCasos) {
      // insert() reports false for a code already seen. Without this check K08, listed five times,
      // would have its register and rule inserted five times.
      if (!feitos.insert(c.codigo).second) continue;
      for (const auto& r : c.registros)
        con.ExecuteDirect("INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (:C, :R)", {{"C", c.codigo}, {"R", r}});
      for (const auto& r : c.regras)
        con.ExecuteDirect("INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES (:C, :R)", {{"C", c.codigo}, {"R", r}});
    }
  }
  // The rollback removes units, habilitations, registers and rules together, so new inserts in the
  // set-up need no delete here.
  static void TearDownTestSuite() { Conexao().Rollback(); }
};

// The CASE agrees with the table on every case, a code with several registers or rules giving one row.
TEST_F(TipoBpaSql, CaseReadsTheSameTable) {
  for (const Caso& c : kCasos) {
    // Both functions place these texts in the statement as SQL expressions, so the code needs its
    // own quotes while the unit goes in as a bare number.
    const std::string codigo = std::string("'") + c.codigo + "'", unidade = std::to_string(c.unidade);
    // RDB$DATABASE is Firebird's system table of exactly one row, which lets the expressions be
    // evaluated without a table of their own.
    const auto linhas = Linhas("SELECT " + tipo_bpa::CasoTipo(codigo, unidade, c.origem) + " AS TP, " +
                               tipo_bpa::CasoRegistro(codigo, unidade, c.origem) + " AS TR FROM RDB$DATABASE");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0], (std::vector<std::string>{c.tipo, c.registro}))
        << c.codigo << " " << Nome(c.origem) << " unidade " << c.unidade;
  }
}

}  // namespace
}  // namespace orv::test
