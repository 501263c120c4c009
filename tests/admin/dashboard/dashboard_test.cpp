// The dashboard's figures on a fresh embedded database with tests/admin/dashboard/painel.sql (unit 1 in
// 2026, worked by hand), the failure of a loader, and the page built from figures set by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "admin/u_dm_dashboard.h"
#include "schema/schema.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;

// Paths are relative to ORVALUNE_SOURCE, or to the current directory when it is not set. A file
// that cannot be opened gives an empty string and no error, which is why SetUpTestSuite checks the
// script for being empty.
std::string ArquivoDashboardTest(const std::string& relativo) {
  const char* fonte = std::getenv("ORVALUNE_SOURCE");
  std::ifstream f(std::string(fonte ? fonte : ".") + "/" + relativo);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the whole script in one transaction; a statement that throws leaves before the commit, so
// nothing is half loaded.
void Executa(const TestDatabase& banco, const std::string& script) {
  auto att = banco.Open();
  auto tx = att->Start();
  for (const auto& sql : schema::SplitScript(script)) att->ExecuteImmediate(*tx, sql);
  tx->Commit();
}

// The query sees its own attachment too, so a result of 1 means that no other user attachment is
// open. The filter on MON$SYSTEM_FLAG leaves out the engine's own.
int64_t Conexoes(const TestDatabase& banco) {
  auto att = banco.Open();
  auto tx = att->Start({.read_only = true});
  auto s = att->PrepareOnce(*tx, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0");
  s->Open(*tx);
  s->Fetch();
  return s->GetInt(0);
}

// The database is loaded once and shared by the tests of the suite, so none of them may change it.
// FalhaDeUmCarregador, which drops a table, creates its own.
class Painel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    banco_ = new TestDatabase();
    banco_->ReleaseKeeper();
    const std::string script = ArquivoDashboardTest("tests/admin/dashboard/painel.sql");
    ASSERT_FALSE(script.empty());
    Executa(*banco_, script);
  }
  static void TearDownTestSuite() {
    delete banco_;
    banco_ = nullptr;
  }

  // The current year is fixed at 2026, so the expected periods do not depend on the clock. A year
  // left at 0 is one the dashboard has to choose itself.
  static pdmDashBoard Params(int unidade, int ano_i = 0, int ano_f = 0) {
    pdmDashBoard p;
    p._Conexao = banco_->options();
    p._AnoAtual = 2026;
    p._AnoI = ano_i;
    p._AnoF = ano_f;
    p._Unidade = unidade;
    return p;
  }

  static TestDatabase* banco_;
};
TestDatabase* Painel::banco_ = nullptr;

std::string N(const Decimal& d) { return NumeroPainel(d); }

// The totals of one year, in the order mGrafico holds them; the comparisons below therefore check
// the order of the months as well.
std::vector<std::string> Totais(const TdmDashBoard& d, const std::string& ano) {
  std::vector<std::string> r;
  for (const auto& g : d.mGrafico)
    if (g.ANO == ano) r.push_back(N(g.TOTAL));
  return r;
}

// Unit 1 has figures on every card, each with its own last period, so a period taken from the
// wrong card shows up.
TEST_F(Painel, FigurasDaUnidade) {
  TdmDashBoard d(Params(1));
  d.DashBoard(true);
  EXPECT_EQ(d.UltMesBPA(), 5);
  EXPECT_EQ(d.mBPA.UltimaFaturaBPA, "05/2026");
  EXPECT_EQ(N(d.mBPA.ProcedimentosBPA), "12");
  EXPECT_EQ(d.mBPA.UltimaFaturaRAAS, "03/2026");
  EXPECT_EQ(N(d.mBPA.ProcedimentosRAAS), "7");
  EXPECT_EQ(d.mBPA.UltimaFaturaAPAC, "04/2026");
  EXPECT_EQ(N(d.mBPA.ProcedimentosAPAC), "4");

  EXPECT_EQ(d.mSUS.UltimaApresentacaoSUS, "03/2026");
  EXPECT_EQ(N(d.mSUS.InternacoesSUS), "2");
  EXPECT_EQ(N(d.mSUS.ProcedimentosSUS), "4,5");

  EXPECT_EQ(d.mConvenios.UltimaApresentacaoCNV, "05/2025");
  EXPECT_EQ(N(d.mConvenios.ContasCNV), "3");
  EXPECT_EQ(N(d.mConvenios.ProcedimentosCNV), "6");
  EXPECT_EQ(N(d.mConvenios.InternacoesCNV), "1");
  EXPECT_EQ(N(d.mConvenios.ConsultasCNV), "1");
  EXPECT_EQ(N(d.mConvenios.ServicosCNV), "1");

  EXPECT_EQ(d.mCIHA.UltimaApresentacaoCIHA, "02/2026");
  EXPECT_EQ(N(d.mCIHA.IndividuaisCIHA), "8");
  EXPECT_EQ(N(d.mCIHA.ConsolidadosCIHA), "1");

  // 2025 is absent although the last period of mConvenios lies in it: that card does not add a
  // year to the chart.
  EXPECT_EQ(d.mGAnos, (std::vector<std::string>{"2024", "2026"}));
  // Two years of twelve months, empty months included as 0. It is an ASSERT because the loop below
  // indexes the first twelve rows.
  ASSERT_EQ(d.mGrafico.size(), 24u);
  EXPECT_EQ(Totais(d, "2024"), (std::vector<std::string>{"8", "0", "0", "0", "0", "0", "0", "0", "0", "7", "0", "0"}));
  EXPECT_EQ(Totais(d, "2026"), (std::vector<std::string>{"0", "0", "4", "0", "12", "0", "0", "0", "0", "0", "0", "0"}));
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(d.mGrafico[i].MES, (i < 9 ? "0" : "") + std::to_string(i + 1));
  // Both years went in as 0 and come back as the first and last year of the chart.
  EXPECT_EQ(d.Params()._AnoI, 2024);
  EXPECT_EQ(d.Params()._AnoF, 2026);
}

// Unit 9 has no billing: the periods fall back to 01/2026 and the years stay as they were given, 0
// or 2022 and 2023. Unit 3 has only a BPA, and its 05/2026 becomes the period of the other cards
// too. For unit 1 a first year of 2023 is kept although the chart has no such year, and only the
// missing last year is filled in.
TEST_F(Painel, CasosDeBorda) {
  struct Caso {
    const char* nome;
    int unidade, ano_i, ano_f;
    const char* bpa;   // UltimaFaturaBPA|ProcedimentosBPA|UltimaFaturaRAAS|ProcedimentosRAAS|UltimaFaturaAPAC|...
    const char* cards; // the other three cards' periods and first figures
    size_t linhas_grafico;
    int ano_i_depois, ano_f_depois;
  } casos[] = {
      {"sem faturamento", 9, 0, 0, "01/2026|0|01/2026|0|01/2026|0", "01/2026|0|0|01/2026|0|0|01/2026|0|0", 0, 0, 0},
      {"anos do hospedeiro sem faturamento", 9, 2022, 2023, "01/2026|0|01/2026|0|01/2026|0",
       "01/2026|0|0|01/2026|0|0|01/2026|0|0", 0, 2022, 2023},
      {"RAAS e APAC caem no mês do BPA", 3, 0, 0, "05/2026|1|05/2026|0|05/2026|0",
       "05/2026|0|0|05/2026|0|0|05/2026|0|0", 12, 2026, 2026},
      {"primeiro ano do hospedeiro mantido", 1, 2023, 0, "05/2026|12|03/2026|7|04/2026|4",
       "03/2026|2|4,5|05/2025|3|6|02/2026|8|1", 24, 2023, 2026},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TdmDashBoard d(Params(c.unidade, c.ano_i, c.ano_f));
    d.DashBoard(false);
    const auto& b = d.mBPA;
    EXPECT_EQ(b.UltimaFaturaBPA + "|" + N(b.ProcedimentosBPA) + "|" + b.UltimaFaturaRAAS + "|" +
                  N(b.ProcedimentosRAAS) + "|" + b.UltimaFaturaAPAC + "|" + N(b.ProcedimentosAPAC),
              c.bpa);
    EXPECT_EQ(d.mSUS.UltimaApresentacaoSUS + "|" + N(d.mSUS.InternacoesSUS) + "|" + N(d.mSUS.ProcedimentosSUS) + "|" +
                  d.mConvenios.UltimaApresentacaoCNV + "|" + N(d.mConvenios.ContasCNV) + "|" +
                  N(d.mConvenios.ProcedimentosCNV) + "|" + d.mCIHA.UltimaApresentacaoCIHA + "|" +
                  N(d.mCIHA.IndividuaisCIHA) + "|" + N(d.mCIHA.ConsolidadosCIHA),
              c.cards);
    EXPECT_EQ(d.mGrafico.size(), c.linhas_grafico);
    // Twelve rows for each year: 24 rows make two years, and 0 rows make none.
    EXPECT_EQ(d.mGAnos.size(), c.linhas_grafico / 12);
    EXPECT_EQ(d.Params()._AnoI, c.ano_i_depois);
    EXPECT_EQ(d.Params()._AnoF, c.ano_f_depois);
  }
}

// A loader that fails reaches the caller once all have ended, and no attachment is left open.
TEST_F(Painel, FalhaDeUmCarregador) {
  // A database of its own, because the dropped table would break the other tests of the suite.
  TestDatabase banco;
  banco.ReleaseKeeper();
  Executa(banco, ArquivoDashboardTest("tests/admin/dashboard/painel.sql"));
  Executa(banco, "DROP TABLE CIH");
  pdmDashBoard p = Params(1);
  p._Conexao = banco.options();
  TdmDashBoard d(p);
  try {
    d.DashBoard(true);
    FAIL() << "sem falha";
  } catch (const std::exception& e) {
    // The error must be the loader's own, naming the missing table, not a general one.
    EXPECT_NE(std::string(e.what()).find("CIH"), std::string::npos) << e.what();
  }
  // The others ended before the failure came out.
  EXPECT_EQ(d.mBPA.UltimaFaturaBPA, "05/2026");
  EXPECT_EQ(d.mGrafico.size(), 24u);
  EXPECT_EQ(d.mConvenios.UltimaApresentacaoCNV, "05/2025");
  // The one attachment left is that of the count itself.
  EXPECT_EQ(Conexoes(banco), 1);
}

// The plain reading (one attachment, one statement after another) gives the same page.
TEST_F(Painel, LeituraSequencialIgual) {
  // The units cover a full set of figures (1), periods taken over from the BPA (3) and no billing
  // at all (9). Whole pages are compared, so a difference in any figure shown fails.
  for (int unidade : {1, 2, 3, 9}) {
    TdmDashBoard paralelo(Params(unidade));
    const auto pagina = paralelo.DashBoard(true);
    TdmDashBoard sequencial(Params(unidade));
    sequencial.CarregarSequencial();
    EXPECT_EQ(sequencial.Pagina(true), pagina) << unidade;
  }
}

TEST_F(Painel, BancoInacessivel) {
  pdmDashBoard p = Params(1);
  // The connection itself fails here, and that too has to reach the caller as an exception.
  p._Conexao.location = "/nao/existe/painel.fdb";
  TdmDashBoard d(p);
  EXPECT_THROW(d.DashBoard(true), std::exception);
}

// Several dashboards at once share the pool and each gets its own figures.
TEST_F(Painel, VariasSessoesAoMesmoTempo) {
  std::vector<std::thread> sessoes;
  // Sized before the threads start, so each one writes only its own element, with no lock and no
  // reallocation.
  std::vector<std::string> periodos(12);
  for (int i = 0; i < 12; ++i)
    sessoes.emplace_back([&, i] {
      // Odd sessions read unit 1 and even ones unit 3, whose RAAS periods differ (03/2026 and
      // 05/2026), so figures that crossed between sessions would be noticed.
      TdmDashBoard d(Params(i % 2 ? 1 : 3));
      d.DashBoard(true);
      periodos[static_cast<size_t>(i)] = d.mBPA.UltimaFaturaRAAS;
    });
  // The results may be read, and the attachments counted, only after every thread has ended.
  for (auto& t : sessoes) t.join();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(periodos[static_cast<size_t>(i)], i % 2 ? "03/2026" : "05/2026");
  EXPECT_EQ(Conexoes(*banco_), 1);
}

// Trailing zeros go and the decimal mark is a comma: 45000 with four decimals is 4.5000 and gives
// "4,5", while 120 with one gives "12". There is no thousands separator, and the zero before the
// comma stays.
TEST(NumeroPainel, FormaMaisCurta) {
  struct {
    Decimal valor;
    const char* texto;
  } casos[] = {
      {Decimal::FromInt(12), "12"},       {Decimal::FromUnscaled(120, 1), "12"},
      {Decimal::FromUnscaled(45000, 4), "4,5"}, {Decimal::FromUnscaled(12345, 1), "1234,5"},
      {Decimal(), "0"},                   {Decimal::FromUnscaled(-5, 1), "-0,5"},
  };
  for (const auto& c : casos) EXPECT_EQ(NumeroPainel(c.valor), c.texto);
}

// The page, from figures set by hand.
std::string Junta(const std::vector<std::string>& linhas) {
  std::string s;
  for (const auto& l : linhas) s += l + "\n";
  return s;
}

// The search resumes one character after each match, so overlapping matches count as well: "aa"
// occurs twice in "aaa".
size_t ContaDashboardTest(const std::string& texto, const std::string& parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Needs no database: the figures are set directly and the tests call only Pagina on the result.
// February gets 1234.5 and the other months 1.0, which gives the chart one decimal value among
// whole ones.
TdmDashBoard Figuras(std::vector<std::string> anos, int ano_i, int ano_f) {
  pdmDashBoard p;
  p._AnoI = ano_i;
  p._AnoF = ano_f;
  TdmDashBoard d(p);
  d.mBPA = {"05/2026", Decimal::FromInt(12), "03/2026", Decimal::FromInt(7), "04/2026", Decimal::FromInt(4)};
  d.mSUS = {"03/2026", Decimal::FromInt(2), Decimal::FromUnscaled(45, 1)};
  d.mConvenios = {"05/2025", Decimal::FromInt(3), Decimal::FromInt(6), Decimal::FromInt(1), Decimal::FromInt(1),
                  Decimal::FromInt(1)};
  d.mCIHA = {"02/2026", Decimal::FromInt(8), Decimal::FromInt(1)};
  for (const auto& a : anos)
    for (int m = 1; m <= 12; ++m)
      d.mGrafico.push_back({a, (m < 10 ? "0" : "") + std::to_string(m), Decimal::FromUnscaled(m == 2 ? 12345 : 10, 1)});
  // The years are moved only now, since the loop above still reads them.
  d.mGAnos = std::move(anos);
  return d;
}

// The year lists offer all the years, while only those between the first and the last get a
// series: 2022 to 2024 out of five gives three. A first year after the last leaves no series, yet
// the chart and its lists are still there.
TEST(PaginaPainel, Casos) {
  const std::vector<std::string> cinco{"2021", "2022", "2023", "2024", "2025"};
  struct Caso {
    const char* nome;
    std::vector<std::string> anos;
    int ano_i, ano_f;
    bool animar;
    bool grafico;
    size_t series;
    std::vector<std::string> contem;
  } casos[] = {
      {"sem faturamento BPA: só os cartões", {}, 0, 0, true, false, 0, {"class=\"w3-row w3-animate-zoom\""}},
      {"sem animação", {"2024"}, 2024, 2024, false, true, 1, {"<div class=\"w3-row \">"}},
      {"2022 a 2024 de 2021 a 2025", cinco, 2022, 2024, true, true, 3,
       {"'SELAI', ['sistema=ZAV','quadro=BPAMES','select='+this.value])\"><option value=\"2021\">2021</option>"
        "<option value=\"2022\" selected>2022</option><option value=\"2023\">2023</option>"
        "<option value=\"2024\">2024</option><option value=\"2025\">2025</option></select>",
        "'SELAF', ['sistema=ZAV','quadro=BPAMES','select='+this.value])\"><option value=\"2021\">2021</option>"
        "<option value=\"2022\">2022</option><option value=\"2023\">2023</option>"
        "<option value=\"2024\" selected>2024</option><option value=\"2025\">2025</option></select>",
        "{ name: \"2022\"", "{ name: \"2024\""}},
      {"primeiro ano depois do último", cinco, 2025, 2021, true, true, 0, {"series: []"}},
      {"total decimal com ponto", {"2024"}, 2024, 2024, true, true, 1, {"data: [1, 1234.5, 1, 1"}},
      {"contagens sem decimais", {}, 0, 0, true, false, 0, {"&nbsp;Procedimentos:&nbsp;<b>12</b>"}},
      {"número decimal com vírgula", {}, 0, 0, true, false, 0, {"&nbsp;Procedimentos:&nbsp;<b>4,5</b>"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string p = Junta(Figuras(c.anos, c.ano_i, c.ano_f).Pagina(c.animar));
    for (const auto& t : c.contem) EXPECT_NE(p.find(t), std::string::npos) << t;
    EXPECT_EQ(ContaDashboardTest(p, "class=\"card\""), 4u);
    EXPECT_EQ(ContaDashboardTest(p, "w3-animate-zoom"), c.animar ? 1u : 0u);
    EXPECT_EQ(p.find("id=\"chart_zav_pbpa\"") != std::string::npos, c.grafico);
    // Both year lists carry the same id, hence two.
    EXPECT_EQ(ContaDashboardTest(p, "id=\"selzavano\""), c.grafico ? 2u : 0u);
    EXPECT_EQ(ContaDashboardTest(p, "type: 'bar'"), c.series);
    // One request for each of the two year lists and one for the legend box.
    EXPECT_EQ(ContaDashboardTest(p, "ajaxRequest(FORM.GRAFICO"), c.grafico ? 3u : 0u);
    EXPECT_TRUE(p.rfind("<!DOCTYPE HTML>", 0) == 0);
    EXPECT_NE(p.find("<title>ZAVWEB</title>"), std::string::npos);
  }
}

// The texts the host relies on, and the card lines in their order.
TEST(PaginaPainel, TextosDoHospedeiro) {
  const std::string p = Junta(Figuras({"2024"}, 2024, 2024).Pagina(true));
  EXPECT_EQ(ContaDashboardTest(p, "show: true"), 1u);
  EXPECT_NE(p.find("name=\"chBox2\" value=\"2\" checked"), std::string::npos);
  EXPECT_NE(p.find("'CHKLEGENDA', ['sistema=ZAV','quadro=BPAMES','checked='+this.checked]"), std::string::npos);
  EXPECT_NE(p.find("'SELAI', ['sistema=ZAV','quadro=BPAMES','select='+this.value]"), std::string::npos);
  EXPECT_NE(p.find("'SELAF', ['sistema=ZAV','quadro=BPAMES','select='+this.value]"), std::string::npos);
  // Some texts occur twice, such as "03/2026", once for the RAAS and once for the SUS card; each
  // entry stands for the next occurrence after the one before it.
  const char* ordem[] = {"Ambulatorial - SUS", "Último BPA:", "05/2026", "Procedimentos:", "12", "divider",
                         "Último RAAS:", "03/2026", "Último APAC:", "04/2026", "fa-medkit",
                         "Hospitalar - SUS", "Útima Apres.:", "03/2026", "Internações:", "fa-hospital",
                         "Convênios", "05/2025", "Contas:", "Consultas:", "Serviços:", "fa-plus-square",
                         "CIHA", "02/2026", "Proc.Individuais:", "8", "Proc.Consolidados:", "fa-file-contract",
                         "Procedimentos BPA", " De: ", " Até: ", " Legenda", "echarts.init"};
  size_t pos = 0;
  for (const char* t : ordem) {
    const size_t achou = p.find(t, pos);
    // Has to stop here: npos + 1 wraps to 0, and the search would start again from the top of the
    // page.
    ASSERT_NE(achou, std::string::npos) << t;
    pos = achou + 1;
  }
}

// Stored texts are shown as text: escaped in the HTML, JSON values in the script.
TEST(PaginaPainel, TextosGuardadosComoTexto) {
  TdmDashBoard d = Figuras({"<b>"}, 0, 0);
  d.mBPA.UltimaFaturaBPA = "<b>";
  // Holds both kinds of quote, a slash and an ampersand; the slash is expected unchanged.
  d.mCIHA.UltimaApresentacaoCIHA = "1\"/'&";
  const std::string p = Junta(d.Pagina(true));
  EXPECT_NE(p.find("&nbsp;Último BPA:&nbsp;<b>&lt;b&gt;</b>"), std::string::npos);
  EXPECT_NE(p.find("<b>1&quot;/&#39;&amp;</b>"), std::string::npos) << p;
  EXPECT_NE(p.find(">&lt;b&gt;</option>"), std::string::npos);
  EXPECT_NE(p.find("{ name: \"\\u003cb\\u003e\", type: 'bar'"), std::string::npos);
  // The card puts its values inside a <b> of its own, so an unescaped value would show as two in a
  // row.
  EXPECT_EQ(p.find("<b><b>"), std::string::npos);
}

}  // namespace
}  // namespace orv
