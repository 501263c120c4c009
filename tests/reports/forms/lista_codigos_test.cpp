// The code-list routine every report form filters by, and the query a definition's sources and
// conditions make.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "reports/forms/u_definicao_relatorio.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"

namespace orv {
namespace {

// Reduces bound parameters to their text, in binding order, so text and integer values can both be
// compared with a plain list of strings. The kind of each value is lost here, which is why
// NumericElementsAreBoundAsNumbers looks at the Variant itself.
std::vector<std::string> Valores(const std::vector<data::TParam>& params) {
  std::vector<std::string> v;
  for (const auto& p : params) v.push_back(p.Value.AsString());
  return v;
}

// One text typed into a code-list filter and what must come out of it. `numerico` tells whether
// the column is numeric; `invalido` is the piece that was refused, "" when all were accepted. A
// refused text is expected to give neither condition nor values.
struct CasoLista {
  const char* texto;
  bool numerico;
  const char* condicao;
  std::vector<std::string> valores;
  const char* invalido;
};

// Pieces are split at commas and trimmed, and empty ones dropped, so "0301,,0411" binds two
// values. Plain codes alone give = or IN; a pattern among them turns the whole into an OR in
// parentheses, as "0301, 04%" does. Quotes and semicolons must turn up in the bound value and
// leave the condition's text unchanged.
TEST(ListaCodigos, OneCodeAListOrAPatternEachElementBound) {
  const std::vector<CasoLista> casos = {
      {"0301010072", false, "P.CD = :L1", {"0301010072"}, ""},
      {"0301,0411", false, "P.CD IN (:L1, :L2)", {"0301", "0411"}, ""},
      {" 0301 , 0411 ", false, "P.CD IN (:L1, :L2)", {"0301", "0411"}, ""},
      {"0301,,0411", false, "P.CD IN (:L1, :L2)", {"0301", "0411"}, ""},
      {"0301,0411,", false, "P.CD IN (:L1, :L2)", {"0301", "0411"}, ""},
      {"03%", false, "P.CD LIKE :L1", {"03%"}, ""},
      {"0301, 04%", false, "(P.CD = :L1 OR P.CD LIKE :L2)", {"0301", "04%"}, ""},
      {"D'AVILA", false, "P.CD = :L1", {"D'AVILA"}, ""},
      {"'; DROP TABLE X; --", false, "P.CD = :L1", {"'; DROP TABLE X; --"}, ""},
      {"", false, "", {}, ""},
      {" , ,", false, "", {}, ""},
      {"1,2", true, "P.CD IN (:L1, :L2)", {"1", "2"}, ""},
      {"7", true, "P.CD = :L1", {"7"}, ""},
      {"1,x", true, "", {}, "x"},
      {"1, 2.5", true, "", {}, "2.5"},
      {"1%", true, "CAST(P.CD AS VARCHAR(20)) LIKE :L1", {"1%"}, ""},
      {"7, 1%", true, "(P.CD = :L1 OR CAST(P.CD AS VARCHAR(20)) LIKE :L2)", {"7", "1%"}, ""},
      {"1a", true, "", {}, "1a"},
      {"%", true, "", {}, "%"},
  };
  for (const CasoLista& c : casos) {
    // "L" is the prefix of the parameter names, which are numbered from 1: :L1, :L2.
    TListaCodigos l = CondicaoListaCodigos("P.CD", c.texto, c.numerico, "L");
    EXPECT_EQ(l.condicao, c.condicao) << c.texto;
    EXPECT_EQ(Valores(l.params), c.valores) << c.texto;
    EXPECT_EQ(l.invalido, c.invalido) << c.texto;
  }
}

TEST(ListaCodigos, NumericElementsAreBoundAsNumbers) {
  TListaCodigos l = CondicaoListaCodigos("U.CD_UNIDADE", "12, 007", true, "U");
  // An ASSERT, since the lines below index the second parameter and must not run on a shorter
  // list.
  ASSERT_EQ(l.params.size(), 2u);
  EXPECT_EQ(l.params[1].Value.kind(), data::Variant::Kind::Int);
  // "007" has become the integer 7: the leading zeros do not survive in a numeric column's value.
  EXPECT_EQ(l.params[1].Value.AsInt64(), 7);
}

// A definition of the test's own: two sources, one read only with its box ticked.
TDefinicaoRelatorio DefinicaoTeste() {
  TDefinicaoRelatorio d{"TfrmTeste", "frmTeste", ".: Teste"};
  // The closing `true` of edNum marks its list as numeric, which is what makes "1,x" a refused
  // text in the cases below.
  d.filtros = {{TipoFiltro::ListaCodigos, "edProc", "Procedimento(s)"},
               {TipoFiltro::CodigoUnico, "edCod", "Código"},
               {TipoFiltro::Data, "edData1", "De"},
               {TipoFiltro::Caixa, "chB", "B"},
               {TipoFiltro::Caixa, "chSo", "Só"},
               {TipoFiltro::ListaCodigos, "edNum", "Números", {}, 0, {}, true}};
  // Each source has its SQL with the {FILTRO} mark where the conditions go, the box that must be
  // ticked for it to be read ("" for none) and its unit column. TB has no unit column, so ticked
  // units leave it unfiltered.
  d.fontes = {{"SELECT A FROM TA WHERE 1 = 1{FILTRO}", "", "TA.U"}, {"SELECT B FROM TB WHERE 2 = 2{FILTRO}", "chB", ""}};
  // The expressions in braces follow the order of `fontes`, one per source. edProc, edCod and
  // edData1 come first, second and third, and the expected SQL names their parameters F1, F2 and
  // F3, so keep their places when adding a condition.
  d.condicoes = {{"edProc", {"TA.P", "TB.P"}, Comparacao::Lista, "Procedimento(s): "},
                 {"edCod", {"TA.C", ""}, Comparacao::Prefixo, "Código: "},
                 {"edData1", {"TA.D", "TB.D"}, Comparacao::DataInicio},
                 {"chSo", {"TA.V = 'PA'", "TB.V = 'PA'"}, Comparacao::Marcada},
                 {"edNum", {"TA.N", "TB.N"}, Comparacao::Lista}};
  return d;
}

// One filling of the form and the query expected from it. `valores` goes from control name to
// content, `unidades` holds the ticked units and `linha` the pieces of text that describe the
// filters on the printout.
struct CasoConsulta {
  const char* nome;
  std::map<std::string, std::string> valores;
  std::vector<int> unidades;
  const char* sql;
  std::vector<std::string> params;
  std::vector<std::string> linha;
  const char* invalido;
};

// With "0301, 04%" both SELECTs name :F1_1 and :F1_2, yet only two values are expected, as a
// parameter's name is shared by the sources. A code of 10 characters is compared with =, a shorter
// one with STARTING WITH.
TEST(MontaConsulta, SourcesJoinedWithTheirConditionsAndOneValueEach) {
  const TDefinicaoRelatorio def = DefinicaoTeste();
  const std::vector<CasoConsulta> casos = {
      {"nothing filled", {}, {}, "SELECT A FROM TA WHERE 1 = 1", {}, {}, ""},
      {"units on the first source only", {{"chB", "S"}}, {1, 2},
       "SELECT A FROM TA WHERE 1 = 1 AND TA.U IN (:UNI1, :UNI2)\nUNION ALL\nSELECT B FROM TB WHERE 2 = 2", {"1", "2"},
       {}, ""},
      {"a list on both sources, bound once", {{"edProc", "0301, 04%"}, {"chB", "S"}}, {},
       "SELECT A FROM TA WHERE 1 = 1 AND ((TA.P = :F1_1 OR TA.P LIKE :F1_2))\nUNION ALL\n"
       "SELECT B FROM TB WHERE 2 = 2 AND ((TB.P = :F1_1 OR TB.P LIKE :F1_2))",
       {"0301", "04%"}, {"Procedimento(s): 0301, 04%"}, ""},
      {"a 10-character code whole", {{"edCod", "0301010072"}}, {},
       "SELECT A FROM TA WHERE 1 = 1 AND (TA.C = :F2)", {"0301010072"}, {"Código: 0301010072"}, ""},
      {"a shorter code as a prefix", {{"edCod", "0301"}}, {},
       "SELECT A FROM TA WHERE 1 = 1 AND (TA.C STARTING WITH :F2)", {"0301"}, {"Código: 0301"}, ""},
      {"a date", {{"edData1", "01/03/2025"}}, {}, "SELECT A FROM TA WHERE 1 = 1 AND (TA.D >= :F3)", {"01/03/2025"}, {}, ""},
      {"a ticked box adds its text", {{"chSo", "S"}}, {}, "SELECT A FROM TA WHERE 1 = 1 AND (TA.V = 'PA')", {}, {}, ""},
      {"a numeric piece that is no number", {{"edNum", "1,x"}}, {}, "", {}, {}, "x"},
  };
  for (const CasoConsulta& c : casos) {
    TConsultaMontada m = MontaConsulta(
        def,
        [&](const std::string& controle) {
          // A control the case does not mention reads as empty, like an edit left blank or a box
          // not ticked.
          auto it = c.valores.find(controle);
          return it == c.valores.end() ? std::string() : it->second;
        },
        &c.unidades);
    EXPECT_EQ(m.invalido, c.invalido) << c.nome;
    // A refused text ends the case here: its SQL, values and filter line are not compared. edNum
    // is the only control the cases fill wrongly, hence the fixed name.
    if (*c.invalido) {
      EXPECT_EQ(m.controle_invalido, "edNum") << c.nome;
      continue;
    }
    EXPECT_EQ(m.sql, c.sql) << c.nome;
    EXPECT_EQ(Valores(m.params), c.params) << c.nome;
    EXPECT_EQ(m.linha_filtro, c.linha) << c.nome;
  }
}

// Three months back from 01/2025 passes December and November and stops at 10/2024. The step from
// 10/2024 to 09/2024 also checks that the month keeps its two digits.
TEST(CompetenciaAnterior, StepsBackOverTheYear) {
  const std::vector<std::tuple<const char*, int, const char*>> casos = {
      {"01/2025", 1, "12/2024"}, {"01/2025", 3, "10/2024"}, {"03/2025", 2, "01/2025"}, {"10/2024", 1, "09/2024"}};
  for (const auto& [c, n, esperado] : casos) EXPECT_EQ(CompetenciaAnterior(c, n), esperado) << c << " " << n;
}

}  // namespace
}  // namespace orv
