/*
 * Checks report generation on a design built in memory: a title becomes a PDF file whose name is
 * handed back, and the result is shown as a preview, sent to the printer by script or reported as
 * an error. The fixture puts recording functions in place of the session's callbacks, so no
 * browser is needed. Its report, data and temporary folder are new for each test. Further cases
 * swap the design for a stored default and read such a default from a database.
 */
#include "reporting/u_report_class.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/report/engine.h"
#include "platform/report/layout_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using report::BandKind;
using report::Component;
using report::ComponentKind;
using report::Layout;

// The order counts: component 0 is the caption the tests read back, component 1 the field whose
// text a handler changes. The paper is Letter so that the switch to A4 can be noticed.
Layout Design(const std::string& caption, const std::string& pipeline = "Rel") {
  Layout l;
  l.name = "repRel";
  l.pipeline = pipeline;
  l.page.paper = "Letter";
  Component lbl;
  lbl.kind = ComponentKind::Label;
  lbl.name = "lblTitulo";
  lbl.caption = caption;
  Component db;
  db.kind = ComponentKind::DBText;
  db.name = "dbNome";
  db.field = "NOME";
  db.top = 5;
  report::Band b;
  b.kind = BandKind::Detail;
  b.components = {lbl, db};
  l.bands = {b};
  return l;
}

// `dir` stands before `rel` because members are initialised in declaration order and `rel` takes
// its path from it. `rows` stands before `report`, which points to it, and so outlives it.
struct ServiceFixture : ::testing::Test {
  ServiceFixture() : rel(dir.path().string() + "/") {
    rows.AddRow({"MARIA"});
    report.SetLayout(Design("EMBUTIDO"));
    report.SetPipeline("Rel", &rows);
    rel.AutorPdf = "Fornecedor";
    rel.Sessao.UrlNovoArquivo = [](const std::string& base, const std::string& ext) {
      return "/cache/sessao/" + base + "." + ext;
    };
    rel.Sessao.MostraPreview = [this](const std::string& url, const std::string& arquivo, report::Report&) {
      previews.push_back(url);
      files.push_back(arquivo);
    };
    rel.Sessao.EnviaScript = [this](const std::string& s) { scripts.push_back(s); };
    rel.Sessao.MostraErro = [this](const std::string& s) { errors.push_back(s); };
  }
  orv::test::TempDir dir{"orv-rel"};
  TReportClass rel;
  report::MemoryPipeline rows{{"NOME"}};
  report::Report report;
  std::vector<std::string> previews, files, scripts, errors;
};

TEST_F(ServiceFixture, RendersIntoTheSessionFolderAndShowsThePreview) {
  std::string result;
  rel.Rel_GerarRelatorioImpressao("Relação: Pacientes 1.2", report, result, true);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(result.rfind("Relacao_Pacientes_12_", 0), 0u) << result;
  // Relacao_Pacientes_12_ has 21 characters and the time with its extension 14, so 35 are
  // expected. Accents, colon and dot of the title are gone and its blanks are underscores.
  EXPECT_EQ(result.size(), std::string("Relacao_Pacientes_12_hhmmss.zzz.pdf").size());
  EXPECT_TRUE(std::filesystem::exists(dir / result));
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0], "/cache/sessao/" + result + "#zoom=100");
  EXPECT_EQ(files[0], (dir / result).string());
  EXPECT_EQ(report.layout().page.paper, "A4") << "every paper but Custom prints on A4";
  EXPECT_EQ(report.pdf_title, "Impressão");
  EXPECT_EQ(report.pdf_author, "Fornecedor");
}

TEST_F(ServiceFixture, CustomPaperIsKeptAndNothingShownWithoutMostrar) {
  report.layout().page = {"Custom", false, 100, 60, 2, 2, 2, 2};
  std::string result;
  rel.Rel_GerarRelatorioImpressao("", report, result, false);
  // An empty title leaves just the separator in front of the time.
  EXPECT_EQ(result.rfind("_", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir / result));
  EXPECT_EQ(report.layout().page.paper, "Custom");
  EXPECT_DOUBLE_EQ(report.layout().page.width, 100);
  EXPECT_TRUE(previews.empty());
  EXPECT_TRUE(scripts.empty());
}

TEST_F(ServiceFixture, PrinterDeviceGoesThroughAHiddenFrame) {
  report.layout().device_type = "printer";
  std::string result;
  rel.Rel_GerarRelatorioImpressao("etiquetas", report, result, true);
  EXPECT_TRUE(previews.empty());
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("iframe.src = '/cache/sessao/" + result + "'"), std::string::npos) << scripts[0];
  EXPECT_NE(scripts[0].find("iframe.onload = function() { iframe.contentWindow.print(); };"), std::string::npos);
  EXPECT_NE(scripts[0].find("document.body.appendChild(iframe);"), std::string::npos);
  // In a page, a literal closing script tag ends the script element even inside a quoted text, so
  // the address must not bring one into the generated code.
  EXPECT_EQ(ScriptImpressaoOculta("a'b</script>").find("</script>"), std::string::npos);

  rel.Sessao.EnviaScript = nullptr;  // a session that cannot run scripts offers the preview instead
  rel.Rel_GerarRelatorioImpressao("etiquetas", report, result, true);
  EXPECT_EQ(previews.size(), 1u);
}

TEST_F(ServiceFixture, FailureIsShownAndLeavesNoName) {
  rel.Path = (dir / "nao-existe").string() + "/";
  std::string result = "antigo";
  rel.Rel_GerarRelatorioImpressao("x", report, result, true);
  // The old name is cleared, so a caller cannot take it for the result of the failed run.
  EXPECT_EQ(result, "");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Não foi possível gerar a impressão do documento!\r\rErro: ", 0), 0u) << errors[0];
  // With the folder valid again, this failure comes from the data side: no pipeline is connected
  // under that name.
  report.layout().pipeline = "SemLigacao";
  rel.Path = dir.path().string() + "/";
  rel.Rel_GerarRelatorioImpressao("x", report, result, true);
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(ServiceFixture, DefaultLayoutReplacesTheDesignAndKeepsItsPipelineAndHandlers) {
  int calls = 0;
  report.OnComponent("dbNome", report::ComponentEvent::OnGetText, [&](report::EventArgs& a) {
    ++calls;
    *a.text += "!";
  });
  std::string stored = report::WriteLayout(Design("ARMAZENADO", "OutroNome"));
  rel.LerLayoutPadrao = [&](const std::string& origem) -> std::optional<std::string> {
    if (origem == "OVLU_BPAC") return stored;
    if (origem == "ESTRANHO") return std::string("object ppReport1: TppReport\nend");
    if (origem == "QUEBRADO") return std::string("{");
    if (origem == "FALHA") throw std::runtime_error("banco fora do ar");
    return std::nullopt;
  };
  // Four ways of having no usable default: none stored, a foreign format, broken text and a reader
  // that throws. Each gives false, lets no exception out and leaves the current design alone.
  for (const char* origem : {"NENHUM", "ESTRANHO", "QUEBRADO", "FALHA"}) {
    EXPECT_FALSE(rel.Rel_CarregarLayoutPadrao(report, origem)) << origem;
    EXPECT_EQ(report.layout().bands[0].components[0].caption, "EMBUTIDO") << origem;
  }
  ASSERT_TRUE(rel.Rel_CarregarLayoutPadrao(report, "OVLU_BPAC"));
  EXPECT_EQ(report.layout().bands[0].components[0].caption, "ARMAZENADO");
  // The stored text names OutroNome, but the data are connected as Rel; taking over the stored
  // name would cut the report off from its rows.
  EXPECT_EQ(report.layout().pipeline, "Rel") << "the report keeps its pipeline";
  report::Document doc = report::Generate(report);
  // There is one data row, hence one call. Command 0 is the label and command 1 the field's text.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(doc.pages[0].commands[1].text().text, "MARIA!");
}

TEST(LeitorLayoutBanco, TakesTheDefaultOfTheKeyAsGiven) {
  orv::test::TestDatabase database;
  auto att = database.Open();
  {
    auto tx = att->Start();
    const char* insert = "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, ?, ?, ?, ?)";
    // The higher name goes in first, so the expected answer cannot come from the order of
    // insertion.
    att->Execute(*tx, insert, {"REL0002", "SEGUNDO", "OVLU_BPAC", "S", "segundo"});
    att->Execute(*tx, insert, {"REL0001", "PRIMEIRO", "OVLU_BPAC", "S", "primeiro"});
    att->Execute(*tx, insert, {"REL0003", "COPIA", "OVLU_BPAC", "N", "copia"});
    att->Execute(*tx, insert, {"REL0004", "SEM PADRAO", "OVLU_BPAI", "N", "nao"});
    // Pasted into the statement, this key would change its condition; bound as a parameter it
    // finds its own row.
    att->Execute(*tx, insert, {"REL0005", "ASPAS", "X' OR 'A'='A", "S", "aspas"});
    tx->Commit();
  }
  auto ler = LeitorLayoutBanco(*att);
  EXPECT_EQ(ler("OVLU_BPAC"), std::optional<std::string>("primeiro")) << "several defaults: the first by name";
  EXPECT_EQ(ler("ovlu_bpac"), std::nullopt) << "the key is bound as given";
  EXPECT_EQ(ler("OVLU_BPAI"), std::nullopt);
  EXPECT_EQ(ler("X' OR 'A'='A"), std::optional<std::string>("aspas"));
  EXPECT_EQ(ler("NADA"), std::nullopt);
}

}  // namespace
}  // namespace orv
