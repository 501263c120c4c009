/*
 * Generates whole documents from small layouts and in-memory rows, then checks the draw commands
 * on the pages. ListFixture binds a grouped list layout to generated rows, and its tests cover
 * totals, paging, groups and event handlers. The plain Engine tests build their own layouts for
 * columns, sub-reports, two passes, hooks, page breaks and check boxes. A test sets up the layout,
 * binds pipelines by the names the layout uses, adds handlers if it needs them, and calls Generate
 * last. The closing test checks the font family mapping without a document.
 */
#include "platform/report/engine.h"
#include "platform/report/text_metrics.h"

#include <gtest/gtest.h>

#include "tests/platform/report/layouts.h"

namespace orv::report {
namespace {

using test::Contains;
using test::PageTexts;

// A fixed print time makes the "Emitido em" text predictable.
orv::DateTime FixedTime() { return {orv::Date::FromYMD(2024, 2, 29), orv::Time::FromHMS(14, 3, 9)}; }

// Owns the rows and hands the report a bare pointer to them, so rows must stay alive through each
// Generate. A test that replaces rows has to call SetPipeline again, as the keep-together test
// does.
struct ListFixture : ::testing::Test {
  void Use(int units, int per_unit) {
    rows = std::make_unique<MemoryPipeline>(test::ListRows(units, per_unit));
    report.SetLayout(test::FixtureList());
    report.SetPipeline("Rel", rows.get());
    report.print_time = FixedTime();
  }
  Report report;
  std::unique_ptr<MemoryPipeline> rows;
};

// Gives the position of the first exact match, or -1 when the text is absent. Later repeats, such
// as the second "SUB-TOTAL", are not seen.
int IndexOf(const std::vector<std::string>& texts, const std::string& t) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == t) return (int)i;
  return -1;
}

TEST_F(ListFixture, GroupsSubTotalsAndGrandTotalInOrder) {
  Use(3, 5);
  Document doc = Generate(report);
  ASSERT_EQ(doc.pages.size(), 1u);
  auto texts = PageTexts(doc, 0);
  // Each row carries 10,25, so a unit of five rows sums to 51,25 and three units to 153,75.
  std::vector<std::string> expected_order = {"PRODUÇÃO CONSOLIDADA", "Página 1 de 1", "UNIDADE 1", "PROCEDIMENTO 1.1",
                                             "PROCEDIMENTO 1.5", "SUB-TOTAL", "51,25", "UNIDADE 2", "UNIDADE 3",
                                             "TOTAL GERAL", "153,75", "Emitido em 29/02/2024 14:03:09"};
  int last = -1;
  for (const auto& t : expected_order) {
    int at = IndexOf(texts, t);
    EXPECT_GT(at, last) << t;
    // Taking the maximum keeps a missing text, whose index is -1, from lowering the bar for the
    // texts after it.
    last = std::max(last, at);
  }
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "51,25"), 3) << "one sub-total per unit";
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "10,25"), 15);
}

TEST_F(ListFixture, PagesCountAndKeepTheFooterClear) {
  Use(3, 100);
  Document doc = Generate(report);
  ASSERT_GT(doc.pages.size(), 3u);
  // Letter paper is 8.5 inches wide, and 8.5 × 25.4 gives 215.9 mm.
  EXPECT_NEAR(doc.page_width, 215.9, 0.01) << "Carta";
  const std::string total = std::to_string(doc.pages.size());
  // The footer's top edge is taken as 16 above the bottom of the page. This has to follow the
  // fixture layout if its bottom margin or footer height changes.
  double footer_top = doc.page_height - 10 - 6;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    auto texts = PageTexts(doc, p);
    EXPECT_TRUE(Contains(texts, "Página " + std::to_string(p + 1) + " de " + total)) << p;
    EXPECT_TRUE(Contains(texts, "PRODUÇÃO CONSOLIDADA")) << "page header on every page";
    for (const auto& cmd : doc.pages[p].commands)
      if (cmd.kind() == DrawCommand::Kind::Text && cmd.text().band != BandKind::PageFooter) {
        // The small tolerance absorbs floating-point error in the summed positions. Footer texts
        // are skipped above because they belong below this edge.
        EXPECT_LE(cmd.text().top + cmd.text().height, footer_top + 0.001) << cmd.text().text;
      }
  }
  // 300 rows of 10,25 make 3.075,00, and the grand total stands on the last page.
  EXPECT_TRUE(Contains(PageTexts(doc, doc.pages.size() - 1), "3.075,00"));
}

// With no rows no group opens, so there is no sub-total, while the grand total still prints as
// 0,00.
TEST_F(ListFixture, NoRowsGiveTheOtherBandsWithoutDetail) {
  Use(0, 0);
  Document doc = Generate(report);
  ASSERT_EQ(doc.pages.size(), 1u);
  auto texts = PageTexts(doc, 0);
  EXPECT_TRUE(Contains(texts, "PRODUÇÃO CONSOLIDADA"));
  EXPECT_TRUE(Contains(texts, "TOTAL GERAL"));
  EXPECT_TRUE(Contains(texts, "0,00"));
  EXPECT_FALSE(Contains(texts, "SUB-TOTAL"));
}

TEST_F(ListFixture, NewPagePerGroup) {
  Use(3, 2);
  report.layout().groups[0].new_page = true;
  Document doc = Generate(report);
  // Three groups must give exactly three pages: the break falls between groups, with no blank page
  // before the first or after the last.
  ASSERT_EQ(doc.pages.size(), 3u);
  for (int u = 1; u <= 3; ++u) EXPECT_TRUE(Contains(PageTexts(doc, u - 1), "UNIDADE " + std::to_string(u)));
  EXPECT_TRUE(Contains(PageTexts(doc, 2), "TOTAL GERAL"));
}

TEST_F(ListFixture, KeepTogetherMovesAGroupThatDoesNotFit) {
  // The body holds about 50 detail lines: unit 1 takes 40, unit 2 (20 lines) does not fit below it.
  rows = std::make_unique<MemoryPipeline>(std::vector<std::string>{"CD_UNIDADE", "NOMEFANTASIA", "CD_PROCED",
                                                                   "PROCEDIMENTO", "QTD", "TOTAL"});
  for (int i = 0; i < 40; ++i) rows->AddRow({1, "UNIDADE 1", "1", "P1." + std::to_string(i), 1, 1});
  for (int i = 0; i < 20; ++i) rows->AddRow({2, "UNIDADE 2", "2", "P2." + std::to_string(i), 1, 1});
  report.SetLayout(test::FixtureList());
  report.SetPipeline("Rel", rows.get());
  // The 60 lines need two pages either way, so the page count cannot tell the two runs apart. What
  // differs is where unit 2 starts.
  Document loose = Generate(report);
  ASSERT_EQ(loose.pages.size(), 2u);
  EXPECT_TRUE(Contains(PageTexts(loose, 0), "UNIDADE 2")) << "without keep-together unit 2 starts on page 1";
  // Changes the report's own layout in place, so the same report and rows can be generated again
  // with just this setting different.
  report.layout().groups[0].keep_together = true;
  Document kept = Generate(report);
  ASSERT_EQ(kept.pages.size(), 2u);
  EXPECT_FALSE(Contains(PageTexts(kept, 0), "UNIDADE 2"));
  EXPECT_TRUE(Contains(PageTexts(kept, 1), "P2.0"));
}

// The sum is due in the group header, before the group's rows have printed. With three rows of
// 10,25 it must already show 30,75 there.
TEST_F(ListFixture, LookAheadSumInTheGroupHeader) {
  Use(2, 3);
  Component ahead = test::Calc("calcAhead", "TOTAL", "grpUnidade", 150, 1);
  ahead.look_ahead = true;
  // Index 1 is the group header in the fixture layout. The component is appended last, and its
  // text is expected directly after "UNIDADE 1".
  report.layout().bands[1].components.push_back(ahead);  // group header
  auto texts = PageTexts(Generate(report), 0);
  int header = IndexOf(texts, "UNIDADE 1");
  ASSERT_GE(header, 0);
  EXPECT_EQ(texts[header + 1], "30,75") << "the group's final sum printed before its rows";
}

// Component handlers are bound by name and band handlers by index, so loading a layout keeps them
// attached as long as names and positions match.
TEST_F(ListFixture, HandlersByNameAndBandIndexSurviveLayoutLoads) {
  Use(1, 4);
  int detail_prints = 0;
  report.OnComponent("dbNome", ComponentEvent::OnGetText, [](EventArgs& a) { *a.text = "<" + *a.text + ">"; });
  report.OnBand(2, BandEvent::BeforePrint, [&](EventArgs& a) {
    ++detail_prints;
    // Sets visible on each call, both ways. Setting it just to false for row 1.2 could leave the
    // band hidden for the rows after it.
    a.band->visible = a.Field("PROCEDIMENTO").AsString() != "PROCEDIMENTO 1.2";
  });
  report.LoadLayout(report.SaveLayout());  // a stored layout with the same names
  auto texts = PageTexts(Generate(report), 0);
  EXPECT_TRUE(Contains(texts, "<PROCEDIMENTO 1.1>"));
  EXPECT_FALSE(Contains(texts, "<PROCEDIMENTO 1.2>")) << "hidden by the band handler";
  // The handler runs once per row, including the row it hides. The count is checked before the
  // next Generate, which would raise it further.
  EXPECT_EQ(detail_prints, 4);

  // The stored layout renamed the component: it prints without the handler.
  Layout renamed = test::FixtureList();
  for (auto& c : renamed.bands[2].components)
    if (c.name == "dbNome") c.name = "dbDescricao";
  report.SetLayout(renamed);
  texts = PageTexts(Generate(report), 0);
  EXPECT_TRUE(Contains(texts, "PROCEDIMENTO 1.1"));
  EXPECT_FALSE(Contains(texts, "<PROCEDIMENTO 1.1>"));
}

TEST_F(ListFixture, BandHandlersFollowThePosition) {
  Use(1, 2);
  std::vector<BandKind> seen;
  report.OnBand(2, BandEvent::BeforePrint, [&](EventArgs& a) { seen.push_back(a.band->kind); });
  // A layout whose band 2 is now the group footer (detail moved to index 3).
  Layout moved = test::FixtureList();
  std::swap(moved.bands[2], moved.bands[3]);
  report.SetLayout(moved);
  Generate(report);
  // One unit has one group footer but two detail rows, so a single call shows that the handler
  // stayed at index 2 and did not move along with the detail band.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], BandKind::GroupFooter);
}

TEST(Engine, DetailInColumnsFillsLeftToRight) {
  MemoryPipeline p({"NOME"});
  for (const char* n : {"ANA", "BRUNO", "CARLA"}) p.AddRow({n});
  Layout l;
  l.pipeline = "Rel";
  // With zero margins the expected positions are plain sums of band, column and component offsets.
  l.page.margin_left = l.page.margin_top = 0;
  Band d = test::MakeBand(BandKind::Detail, 50, {test::DBText("dbNome", "NOME", 2, 2)});
  d.columns = 2;
  d.column_width = 101;
  l.bands = {d};
  Report r(l);
  r.SetPipeline("Rel", &p);
  Document doc = Generate(r);
  std::vector<std::pair<double, double>> pos;
  // Reads text() without looking at the kind, which holds here because the layout has nothing but
  // a text component.
  for (const auto& cmd : doc.pages[0].commands) pos.push_back({cmd.text().left, cmd.text().top});
  ASSERT_EQ(pos.size(), 3u);
  EXPECT_DOUBLE_EQ(pos[0].first, 2);
  // The second column starts at 101 and the component sits 2 inside it, giving 103. The third row
  // wraps to the first column one band lower, at 50 + 2 = 52.
  EXPECT_DOUBLE_EQ(pos[1].first, 103);
  EXPECT_DOUBLE_EQ(pos[0].second, pos[1].second);
  EXPECT_DOUBLE_EQ(pos[2].first, 2);
  EXPECT_DOUBLE_EQ(pos[2].second, 52);
}

TEST(Engine, SubReportsStackInTheirBand) {
  MemoryPipeline contas({"CD_CONTA"});
  contas.AddRow({7});
  MemoryPipeline med({"CD_CONTA", "DISC1", "VALOR_TOTAL"}), mat({"CD_CONTA", "DISC1", "VALOR_TOTAL"});
  // 80 detail lines of height 4 take 320, more than one page holds, so the first section has to
  // break inside its parent band.
  for (int i = 0; i < 80; ++i) med.AddRow({7, "MED " + std::to_string(i), 1});
  mat.AddRow({7, "MAT 0", *orv::Decimal::Parse("0.50")});
  // Builds a sub-report component with a title, a detail band and a summed summary. The child
  // layout names its own pipeline, which is bound on the outer report under that same name.
  auto section = [](const std::string& name, const std::string& pipeline, const std::string& title) {
    Component sub = test::Label(name, "", 0, 0, 190, 5);
    sub.kind = ComponentKind::SubReport;
    Layout child;
    child.name = name;
    child.pipeline = pipeline;
    child.bands = {test::MakeBand(BandKind::Title, 5, {test::Label("lbl" + name, title, 0, 0)}),
                   test::MakeBand(BandKind::Detail, 4, {test::DBText("db" + name, "DISC1", 0, 0)}),
                   test::MakeBand(BandKind::Summary, 5, {test::Calc("calc" + name, "VALOR_TOTAL", "", 100, 0)})};
    sub.subreport = {child};
    return sub;
  };
  Layout l;
  l.pipeline = "Rel";
  l.bands = {test::MakeBand(BandKind::Detail, 10,
                            {test::DBText("dbConta", "CD_CONTA", 0, 0), section("subMed", "Medicamento", "MEDICAMENTOS"),
                             section("subMat", "Material", "MATERIAIS")})};
  // Component 2 is the Material section. It is designed just 5 below the first section's top, so
  // it can follow the 80 lines only if the engine pushes it down by what the first section really
  // took.
  l.bands[0].components[2].top = 5;
  Report r(l);
  r.SetPipeline("Rel", &contas);
  r.SetPipeline("Medicamento", &med);
  r.SetPipeline("Material", &mat);
  Document doc = Generate(r);
  ASSERT_EQ(doc.pages.size(), 2u) << "80 drug lines run onto a second page";
  auto last = PageTexts(doc, 1);
  EXPECT_TRUE(Contains(last, "MED 79"));
  EXPECT_TRUE(Contains(last, "80,00"));
  ASSERT_TRUE(Contains(last, "MATERIAIS"));
  EXPECT_LT(IndexOf(last, "80,00"), IndexOf(last, "MATERIAIS")) << "the second section stacks below the first";
  EXPECT_TRUE(Contains(last, "0,50"));
}

// The page count is not known while the first pass is still laying out pages. The handler returns
// "?" then, and page 1 must end up with the text from the second pass, which includes the total.
TEST(Engine, TwoPassesTellHandlersThePageCount) {
  MemoryPipeline p({"N"});
  for (int i = 0; i < 120; ++i) p.AddRow({i});
  Layout l;
  l.pipeline = "Rel";
  l.two_pass = true;
  l.bands = {test::MakeBand(BandKind::Detail, 5, {test::DBText("dbN", "N", 0, 0)}),
             test::MakeBand(BandKind::PageFooter, 5, {test::Label("lblPag", "", 0, 0)})};
  Report r(l);
  r.SetPipeline("Rel", &p);
  r.OnComponent("lblPag", ComponentEvent::OnGetText, [](EventArgs& a) {
    *a.text = a.second_pass ? "Folha " + std::to_string(a.page) + "/" + std::to_string(a.page_count) : "?";
  });
  Document doc = Generate(r);
  ASSERT_GT(doc.pages.size(), 1u);
  EXPECT_TRUE(Contains(PageTexts(doc, 0), "Folha 1/" + std::to_string(doc.pages.size())));
}

TEST(Engine, VariablesHooksHeaderPipelinesAndStretch) {
  MemoryPipeline rel({"OBS"});
  // The 400 letters hold no space, so in a width of 60 the memo has to break inside the word to
  // grow in height.
  rel.AddRow({std::string(400, 'x') + " fim"});
  rel.AddRow({"curta"});
  MemoryPipeline cab({"CLIENTE"});
  cab.AddRow({"PREFEITURA MUNICIPAL"});
  Layout l;
  l.pipeline = "Rel";
  Component var = test::Label("varLinha", "", 0, 0, 10);
  var.kind = ComponentKind::Variable;
  var.calc_hook = "NumeroLinha";
  Component memo = test::DBText("dbObs", "OBS", 12, 0, 60);
  memo.kind = ComponentKind::DBMemo;
  memo.stretch = true;
  Component cliente = test::DBText("dbCliente", "CLIENTE", 0, 0, 100);
  // This component names its own pipeline, so the header reads the client from there while the
  // layout itself runs over "Rel".
  cliente.pipeline = "CabMunicipio";
  l.bands = {test::MakeBand(BandKind::PageHeader, 6, {cliente}), test::MakeBand(BandKind::Detail, 5, {var, memo})};
  Report r(l);
  r.SetPipeline("Rel", &rel);
  r.SetPipeline("CabMunicipio", &cab);
  // The hook receives the variable's previous value and adds one. The value carries over from row
  // to row and starts out counting as zero, which gives 1 for the first row and 2 for the second.
  r.RegisterCalc("NumeroLinha", [](EventArgs& a) { *a.value = a.value->AsDecimal() + orv::Decimal::FromInt(1); });
  Document doc = Generate(r);
  auto texts = PageTexts(doc, 0);
  EXPECT_TRUE(Contains(texts, "PREFEITURA MUNICIPAL"));
  EXPECT_TRUE(Contains(texts, "1"));
  EXPECT_TRUE(Contains(texts, "2"));
  double first_top = -1, second_top = -1, memo_height = 0;
  for (const auto& cmd : doc.pages[0].commands) {
    if (cmd.text().text == "1") first_top = cmd.text().top;
    if (cmd.text().text == "2") second_top = cmd.text().top;
    // rfind with position 0 matches just at the start of the text, so this picks the long memo.
    if (cmd.text().text.rfind("xxx", 0) == 0) memo_height = cmd.text().height;
  }
  EXPECT_GT(memo_height, 10) << "the long memo stretched";
  // Both line numbers sit at the top of their band, so the distance between them is the first
  // band's height. It must equal the stretched memo's height, not the designed 5.
  EXPECT_NEAR(second_top - first_top, memo_height, 0.01) << "and its band grew with it";
}

TEST(Engine, PageBreakComponentMovesWhatFollowsIt) {
  Layout l;
  Component brk = test::Label("pb", "", 0, 10);
  brk.kind = ComponentKind::PageBreak;
  l.bands = {test::MakeBand(BandKind::Detail, 20, {test::Label("a", "ANTES", 0, 0), brk, test::Label("b", "DEPOIS", 0, 12)})};
  // No pipeline is named or bound, and the detail band still prints once.
  Report r(l);
  Document doc = Generate(r);
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_TRUE(Contains(PageTexts(doc, 0), "ANTES"));
  EXPECT_TRUE(Contains(PageTexts(doc, 1), "DEPOIS"));
  // DEPOIS was designed 2 below the break (12 - 10) and keeps that distance from the top of the
  // new page. The 6.35 is the top margin of a layout that leaves its page settings alone.
  EXPECT_NEAR(doc.pages[1].commands[0].text().top, 6.35 + 2, 0.001);
}

// The fixture layout can be loaded without its pipeline. The error is expected from Generate,
// since the constructor runs outside the check.
TEST(Engine, AnUnboundPipelineIsAnError) {
  Report r(test::FixtureList());
  EXPECT_THROW(Generate(r), LayoutError);
}

}  // namespace
}  // namespace orv::report

namespace orv::report {
namespace {

TEST(Engine, CheckBoxesFollowTheirField) {
  MemoryPipeline p({"GESTACAO"});
  // The padded " T " must count as checked too, so spaces around the field's value are ignored in
  // the comparison.
  for (const char* v : {"T", "F", " T "}) p.AddRow({v});
  Layout l;
  l.pipeline = "Rel";
  Component chk = test::DBText("chkGestacao", "GESTACAO", 0, 0, 4);
  chk.kind = ComponentKind::CheckBox;
  chk.checked_value = "T";
  l.bands = {test::MakeBand(BandKind::Detail, 5, {chk})};
  Report r(l);
  r.SetPipeline("Rel", &p);
  Document doc = Generate(r);
  std::vector<int> marks;  // lines of the X drawn per box
  for (const auto& cmd : doc.pages[0].commands) {
    // A box's rectangle opens a new count and the lines after it add to that count, so the
    // rectangle has to be drawn before its X. A checked box gives 2, an empty one 0.
    if (cmd.kind() == DrawCommand::Kind::Rect) marks.push_back(0);
    if (cmd.kind() == DrawCommand::Kind::Line) ++marks.back();
  }
  EXPECT_EQ(marks, (std::vector<int>{2, 0, 2}));
}

// Neither a cpi suffix nor the word Roman decides the family by itself: "Sans Serif 6cpi" stays
// sans, "Roman 10cpi" becomes mono, and "Times New Roman" becomes serif.
TEST(Engine, DesignFontsMapToInstalledFamilies) {
  struct Case {
    const char* design;
    const char* family;
  } cases[] = {{"Draft 10cpi", "Liberation Mono"},     {"Draft 17cpi", "Liberation Mono"},
               {"Courier New", "Liberation Mono"},     {"Sans Serif 6cpi", "Liberation Sans"},
               {"Arial", "Liberation Sans"},           {"Tahoma", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"}, {"Roman 10cpi", "Liberation Mono"}};
  for (const auto& c : cases) EXPECT_EQ(FontFamily(c.design), c.family) << c.design;
}

}  // namespace
}  // namespace orv::report
