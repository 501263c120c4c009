// The AIH valuation rules: the team split by points and the rule without team role, on the unified
// table's 2025-12 rows and on values worked by hand.
#include <gtest/gtest.h>

#include <vector>

#include "hospital/u_valoracao_aih.h"
#include "tables/u_arquivo_fixo.h"
#include "tests/support/temp_dir.h"

namespace orv::aih {
namespace {

// The parsed result is dereferenced at once, so texto must be a well-formed decimal, as the
// literals in this file are.
Decimal DValoracaoAihTest(const char* texto) { return *Decimal::Parse(texto); }

// P, SH and SP of a procedure as the 2025-12 package publishes them (values in cents).
std::optional<ValoresTabela> DoPacote(const std::string& codigo) {
  // No value means that the package folder is absent, which callers turn into a skip. A code
  // missing from an existing package is something else and fails the test further down.
  std::optional<std::filesystem::path> fixtures = test::FixturesDir();
  if (!fixtures) return std::nullopt;
  TArquivoFixo f(*fixtures / "sigtap" / "202512" / "tb_procedimento.txt");
  while (f.Proxima()) {
    if (f.Campo(1, 10) != codigo) continue;
    // The file keeps amounts as whole cents in 12 characters: 26760 read with scale 2 is 267.60,
    // with no floating point in between.
    auto centavos = [&](int inicio) { return Decimal::FromUnscaled(std::stoll(f.Campo(inicio, 12)), 2); };
    // The points are in 4 characters from position 271, the hospital value starts at 283 and the
    // professional value at 307, in the order ValoresTabela takes them.
    return ValoresTabela{std::stoi(f.Campo(271, 4)), centavos(283), centavos(307)};
  }
  // Records the failure but returns zeros instead of no value, because the callers dereference the
  // result.
  ADD_FAILURE() << codigo << " is not in the package";
  return ValoresTabela{};
}

// The amounts are texts compared with ToString, so the scale counts too: a role that took part and
// earned nothing shows "0.0000", one left out of the split shows "0".
struct EsperadoValoracaoAihTest {
  int papel;
  int pontos;
  const char* rateado;
  const char* direto;  // VAL_SP_DIRETO_PROPRIO
  const char* sh;      // VAL_SH_DIRETO_PROPRIO
};

struct CasoEquipe {
  const char* nome;
  ValoresTabela tabela;
  const char* codigo;  // read from the package when given
  std::vector<int> papeis;
  bool parto;
  std::vector<EsperadoValoracaoAihTest> linhas;
};

// Runs one split and checks the roles the case lists; roles not listed are not looked at. The
// table comes as a parameter of its own because package cases carry an empty one and have theirs
// read by code.
void ConfereEquipe(const CasoEquipe& c, const ValoresTabela& tabela) {
  PapeisEquipe papeis;
  for (int p : c.papeis) papeis.set(p);
  // The result has seven places so that roles 1 to 6 index it directly.
  std::array<ValorLinha, 7> r = RateiaEquipe(tabela, papeis, c.parto);
  for (const EsperadoValoracaoAihTest& e : c.linhas) {
    SCOPED_TRACE(std::string(c.nome) + ", role " + std::to_string(e.papel));
    const ValorLinha& l = r[e.papel];
    EXPECT_EQ(l.Pontos, e.pontos);
    EXPECT_EQ(l.SpRateadoProprio.ToString(), e.rateado);
    EXPECT_EQ(l.SpDiretoProprio.ToString(), e.direto);
    EXPECT_EQ(l.ShDiretoProprio.ToString(), e.sh);
    // In these cases the whole value falls to the own columns, and the third-party ones must stay
    // at zero.
    EXPECT_TRUE(l.ShDiretoTerceiro.IsZero() && l.SpDiretoTerceiro.IsZero() && l.SpRateadoTerceiro.IsZero());
  }
}

TEST(ValoracaoAih, TeamSplitWorkedByHand) {
  // The anaesthetist (6) takes 30 % of SP first and the rest is shared by points: P for the
  // surgeon (1), 30 % of P for the first auxiliary (2), 20 % for the others. In the first case
  // 1000 - 300 = 700 is shared over 100 + 30 points: 700 × 100 / 130 = 538.4615 and 700 × 30 / 130
  // = 161.5385. The surgeon also gets the full SH. In the delivery T is 600 + 180 + 120 = 900, so
  // the surgeon has 175.80 × 600 / 900 = 117.20.
  const CasoEquipe casos[] = {
      {"surgeon, first, anaesthetist",
       {100, DValoracaoAihTest("300.00"), DValoracaoAihTest("1000.00")},
       nullptr,
       {1, 2, 6},
       false,
       {{1, 100, "538.4615", "0.0000", "300.0000"},
        {2, 30, "161.5385", "0.0000", "0.0000"},
        {6, 0, "0.0000", "300.0000", "0.0000"}}},
      {"surgeon and four auxiliaries",
       {100, DValoracaoAihTest("500.00"), DValoracaoAihTest("1000.00")},
       nullptr,
       {1, 2, 3, 4, 5},
       false,
       {{1, 100, "526.3158", "0.0000", "500.0000"},
        {2, 30, "157.8947", "0.0000", "0.0000"},
        {3, 20, "105.2632", "0.0000", "0.0000"},
        {5, 20, "105.2632", "0.0000", "0.0000"}}},
      // 62.50625 and 12.50125: halves to even.
      {"second to fourth auxiliaries",
       {10, DValoracaoAihTest("50.00"), DValoracaoAihTest("100.01")},
       nullptr,
       {1, 3, 4, 5},
       false,
       {{1, 10, "62.5062", "0.0000", "50.0000"},
        {3, 2, "12.5012", "0.0000", "0.0000"},
        {4, 2, "12.5012", "0.0000", "0.0000"},
        {5, 2, "12.5012", "0.0000", "0.0000"}}},
      // 4.5 points: halves away from zero.
      {"first auxiliary of P 15",
       {15, DValoracaoAihTest("0"), DValoracaoAihTest("200.00")},
       nullptr,
       {1, 2, 3},
       false,
       {{1, 15, "130.4348", "0.0000", "0.0000"},
        {2, 5, "43.4783", "0.0000", "0.0000"},
        {3, 3, "26.0870", "0.0000", "0.0000"}}},
      {"P 15, surgeon and first",
       {15, DValoracaoAihTest("0"), DValoracaoAihTest("200.00")},
       nullptr,
       {1, 2},
       false,
       {{1, 15, "150.0000", "0.0000", "0.0000"}, {2, 5, "50.0000", "0.0000", "0.0000"}}},
      // The delivery's third and fourth auxiliaries are left out of T.
      {"delivery with four auxiliaries",
       {600, DValoracaoAihTest("267.60"), DValoracaoAihTest("175.80")},
       nullptr,
       {1, 2, 3, 4, 5},
       true,
       {{1, 600, "117.2000", "0.0000", "267.6000"},
        {2, 180, "35.1600", "0.0000", "0.0000"},
        {3, 120, "23.4400", "0.0000", "0.0000"},
        {4, 0, "0", "0", "0"},
        {5, 0, "0", "0", "0"}}},
      // No point to share (T = 0): the surgeon keeps SP - A, the anaesthetist A.
      {"T 0 with anaesthetist",
       {0, DValoracaoAihTest("82.00"), DValoracaoAihTest("145.63")},
       nullptr,
       {1, 6},
       false,
       {{1, 0, "101.9410", "0.0000", "82.0000"}, {6, 0, "0.0000", "43.6890", "0.0000"}}},
      {"T 0 without surgeon",
       {0, DValoracaoAihTest("0"), DValoracaoAihTest("145.63")},
       nullptr,
       {6},
       false,
       {{6, 0, "0.0000", "43.6890", "0.0000"}, {1, 0, "0", "0", "0"}}},
      {"nothing in the table",
       {0, DValoracaoAihTest("0"), DValoracaoAihTest("0")},
       nullptr,
       {1, 2, 6},
       false,
       {{1, 0, "0.0000", "0.0000", "0.0000"},
        {2, 0, "0.0000", "0.0000", "0.0000"},
        {6, 0, "0.0000", "0.0000", "0.0000"}}},
  };
  for (const CasoEquipe& c : casos) ConfereEquipe(c, c.tabela);
}

TEST(ValoracaoAih, TeamSplitOnThePackagesRows) {
  if (!test::FixturesDir()) GTEST_SKIP() << "ORVALUNE_FIXTURES is absent";
  // Codes replace the typed values here. Points are rounded before sharing: 30 % of 175 is 52.5
  // and counts as 53. The auxiliary alone does not take everything, because the surgeon's points
  // stay in the divisor: SP 203.28 × 71 / (236 + 71) = 47.0126, and the surgeon's part goes to
  // nobody.
  const CasoEquipe casos[] = {
      {"CIRURGIA DE CATARATA CONGENITA", {}, "0405050380", {1, 2, 3, 4, 5}, false,
       {{1, 236, "107.0850", "0.0000", "691.8800"}, {2, 71, "32.2162", "0.0000", "0.0000"},
        {3, 47, "21.3262", "0.0000", "0.0000"}, {4, 47, "21.3262", "0.0000", "0.0000"},
        {5, 47, "21.3262", "0.0000", "0.0000"}}},
      {"FACECTOMIA", {}, "0405050100", {1, 2, 3, 4, 5, 6}, false,
       {{1, 236, "39.8250", "0.0000", "375.6000"}, {2, 71, "11.9812", "0.0000", "0.0000"},
        {3, 47, "7.9312", "0.0000", "0.0000"}, {5, 47, "7.9312", "0.0000", "0.0000"},
        {6, 0, "0.0000", "32.4000", "0.0000"}}},
      {"LAPAROTOMIA EXPLORADORA", {}, "0407040161", {1, 2, 6}, false,
       {{1, 175, "75.2139", "0.0000", "497.2000"}, {2, 53, "22.7791", "0.0000", "0.0000"},
        {6, 0, "0.0000", "41.9970", "0.0000"}}},
      {"EXERESE DE CALAZIO", {}, "0405010079", {1, 2, 3}, false,
       {{1, 35, "15.4858", "0.0000", "55.3000"}, {2, 11, "4.8670", "0.0000", "0.0000"},
        {3, 7, "3.0972", "0.0000", "0.0000"}}},
      {"EXERESE DE CISTO DERMOIDE", {}, "0401020070", {1, 6}, false,
       {{1, 50, "38.7030", "0.0000", "88.4300"}, {6, 0, "0.0000", "16.5870", "0.0000"}}},
      {"auxiliary alone", {}, "0405050380", {2}, false, {{2, 71, "47.0126", "0.0000", "0.0000"}}},
      {"OPERACAO CESARIANA", {}, "0411010034", {1, 2}, true,
       {{1, 600, "115.4231", "0.0000", "395.6800"}, {2, 180, "34.6269", "0.0000", "0.0000"}}},
      {"PARTO NORMAL", {}, "0310010039", {1, 2, 3}, true,
       {{1, 600, "117.2000", "0.0000", "267.6000"}, {2, 180, "35.1600", "0.0000", "0.0000"},
        {3, 120, "23.4400", "0.0000", "0.0000"}}},
      {"TRAQUEOSTOMIA (0 points)", {}, "0412010127", {1, 6}, false,
       {{1, 0, "101.9410", "0.0000", "82.0000"}, {6, 0, "0.0000", "43.6890", "0.0000"}}},
  };
  // The skip above has ruled out an absent package, so DoPacote gives a value here.
  for (const CasoEquipe& c : casos) ConfereEquipe(c, *DoPacote(c.codigo));
}

TEST(ValoracaoAih, WithoutTeamRole) {
  struct Caso {
    const char* nome;
    ValoresTabela tabela;
    const char* codigo;
    int quantidade;
    int pontos;
    const char* sh;
    const char* rateado;
    const char* direto;
  };
  // Values are multiplied by the quantity, points are not: 3 × 12.34 = 37.02 and 3 × 5.67 = 17.01,
  // still with 7 points. The professional value goes to the shared column when the procedure also
  // has a hospital value, and to the direct column when it has none, as with 55.20.
  const Caso casos[] = {
      {"both values",
       {7, DValoracaoAihTest("12.34"), DValoracaoAihTest("5.67")},
       nullptr,
       3,
       7,
       "37.0200",
       "17.0100",
       "0.0000"},
      {"no professional value",
       {7, DValoracaoAihTest("45.10"), DValoracaoAihTest("0")},
       nullptr,
       2,
       7,
       "90.2000",
       "0.0000",
       "0.0000"},
      {"no hospital value",
       {0, DValoracaoAihTest("0"), DValoracaoAihTest("55.20")},
       nullptr,
       1,
       0,
       "0.0000",
       "0.0000",
       "55.2000"},
      {"BIOPSIA CIRURGICA DE TIREOIDE", {}, "0201010038", 1, 88, "123.7000", "76.8600", "0.0000"},
      {"BIOPSIA CIRURGICA DE TIREOIDE x 2", {}, "0201010038", 2, 88, "247.4000", "153.7200", "0.0000"},
      {"DIARIA DE ACOMPANHANTE, 5 days", {}, "0802010040", 5, 0, "40.0000", "0.0000", "0.0000"},
      {"CATETER DE TERMODILUICAO", {}, "0702050067", 1, 0, "237.0200", "0.0000", "0.0000"},
      {"TESTE NAO TREPONEMICO", {}, "0202031179", 1, 0, "0.0000", "0.0000", "0.0000"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Leaves out just the rows that need the package, so the ones worked by hand still run without
    // it.
    if (c.codigo && !test::FixturesDir()) continue;
    ValorLinha l = ValoraSemEquipe(c.codigo ? *DoPacote(c.codigo) : c.tabela, c.quantidade);
    EXPECT_EQ(l.Pontos, c.pontos);
    EXPECT_EQ(l.ShDiretoProprio.ToString(), c.sh);
    EXPECT_EQ(l.SpRateadoProprio.ToString(), c.rateado);
    EXPECT_EQ(l.SpDiretoProprio.ToString(), c.direto);
  }
}

TEST(ValoracaoAih, DeliveryPaediatricRowsAreDirect) {
  if (!test::FixturesDir()) GTEST_SKIP() << "ORVALUNE_FIXTURES is absent";
  // Both codes are expected to give their whole professional value as direct, with no points, so a
  // paediatric line adds nothing to the team's shared part.
  const std::pair<const char*, const char*> casos[] = {{"0310010020", "55.2000"}, {"0301010145", "10.0000"}};
  for (const auto& [codigo, direto] : casos) {
    ValorLinha l = ValoraPediatria(*DoPacote(codigo));
    EXPECT_EQ(l.Pontos, 0) << codigo;
    EXPECT_EQ(l.SpDiretoProprio.ToString(), direto) << codigo;
    // The zero shared and hospital values guard against the same amount being counted in two
    // columns.
    EXPECT_TRUE(l.SpRateadoProprio.IsZero() && l.ShDiretoProprio.IsZero()) << codigo;
  }
}

}  // namespace
}  // namespace orv::aih
