// A paper guide as the insurer forms print it: one account per page, ruled boxes, the procedure
// lines of the account in a sub-report, a continuation block after each account and the account's
// totals in the page footer of every page it spans.
#include <gtest/gtest.h>

#include "platform/report/engine.h"
#include "tests/platform/report/layouts.h"

namespace orv::report {
namespace {

using test::Contains;
using test::PageTexts;

// Rows of one account at a time, as a client dataset filtered on CD_CONTA.
class PerAccount : public DataPipeline {
 public:
  explicit PerAccount(std::vector<std::pair<int, std::string>> rows) : rows_(std::move(rows)) {}
  // Setting the account does not move the cursor. First() must follow, or the current row still
  // belongs to the account before.
  int account = 0;
  void First() override { pos_ = Skip(0); }
  // Past the end this yields size + 1, which Eof() still counts as the end.
  void Next() override { pos_ = Skip(pos_ + 1); }
  bool Eof() const override { return pos_ >= rows_.size(); }
  std::vector<std::string> FieldNames() const override { return {"CD_CONTA", "DE_PROCED"}; }
  Value FieldValue(std::string_view f) const override {
    if (Eof()) return {};
    return f == "CD_CONTA" ? Value(rows_[pos_].first) : Value(rows_[pos_].second);
  }

 private:
  // Finds the account's first row at or after from; a result not below the row count means none is
  // left. With three rows of 101 ahead of those of 102, account 102 and from 0 give 3.
  size_t Skip(size_t from) const {
    while (from < rows_.size() && rows_[from].first != account) ++from;
    return from;
  }
  std::vector<std::pair<int, std::string>> rows_;
  size_t pos_ = 0;
};

// A ruled box: a region 8 mm high with its caption on top and a field below. The value starts at
// 3.8 and is 4 high, so it ends at 7.8, inside the box; width - 1 leaves 0.5 free on either side.
Component Box(const std::string& name, const std::string& caption, const std::string& field, double left, double top,
              double width) {
  Component region = test::Label(name, "", left, top, width, 8);
  region.kind = ComponentKind::Region;
  Component cap = test::Label(name + "Cap", caption, 0.5, 0.3, width - 1, 3);
  cap.font = {"Sans Serif 6cpi", 5};
  region.children = {cap, test::DBText(name + "Val", field, 0.5, 3.8, width - 1)};
  return region;
}

// Wraps a child layout in a sub-report component that reads a pipeline of its own. The title band
// belongs to the child, so the heading can print even when that pipeline has no rows.
Component Lines(const std::string& name, const std::string& pipeline, double top, bool title) {
  Component sub = test::Label(name, "", 0, top, 190, 5);
  sub.kind = ComponentKind::SubReport;
  Layout child;
  child.name = name;
  child.pipeline = pipeline;
  if (title)
    child.bands.push_back(test::MakeBand(BandKind::Title, 5, {test::Label("lbl" + name, "(Continuação)", 0, 0, 60)}));
  child.bands.push_back(test::MakeBand(BandKind::Detail, 5, {test::DBText("db" + name, "DE_PROCED", 0, 0, 100)}));
  sub.subreport = {child};
  return sub;
}

TEST(PaperGuide, OneAccountPerPageWithBoxesLinesContinuationAndFooterTotals) {
  MemoryPipeline contas({"CD_CONTA", "NOME", "TOTAL_GERAL"});
  contas.AddRow({101, "ANA", *orv::Decimal::Parse("10.75")});
  contas.AddRow({102, "BRUNO", *orv::Decimal::Parse("99.00")});
  std::vector<std::pair<int, std::string>> procs;
  for (int i = 1; i <= 3; ++i) procs.push_back({101, "PROC A" + std::to_string(i)});
  for (int i = 1; i <= 70; ++i) procs.push_back({102, "PROC B" + std::to_string(i)});
  // The second pipeline stays empty whatever the account, so the continuation heading is tested
  // without lines.
  PerAccount proc_r(procs), proc_r2({});

  Layout l;
  l.name = "repGuia";
  l.pipeline = "Rel";
  l.page.landscape = true;
  l.groups = {{"grpConta", "CD_CONTA", false, true}};
  // The page footer reads the account's own row, so a page must be finished while that row is
  // still current: page one has to show 10,75, not 99,00.
  Component footer_total = test::DBText("dbTotalGeral", "TOTAL_GERAL", 150, 1, 40, "#,0.00;-#,0.00");
  l.bands = {
      test::MakeBand(BandKind::GroupHeader, 20,
                     {Box("box2", "2- Nº", "CD_CONTA", 150, 0, 40), Box("box11", "11- Nome", "NOME", 0, 10, 120)},
                     "grpConta"),
      test::MakeBand(BandKind::Detail, 5, {Lines("subProcR", "ProcR", 0, false)}),
      test::MakeBand(BandKind::GroupFooter, 5, {Lines("subProcR2", "ProcR2", 0, true)}, "grpConta"),
      test::MakeBand(BandKind::PageFooter, 8, {test::Label("lbl80", "80- Total Geral R$", 100, 1), footer_total}),
  };
  Report r(l);
  r.SetPipeline("Rel", &contas);
  r.SetPipeline("ProcR", &proc_r);
  r.SetPipeline("ProcR2", &proc_r2);
  // The form's detail handler points the line pipelines at the account being printed.
  r.OnBand(1, BandEvent::BeforePrint, [&](EventArgs& a) {
    // Index 1 is the detail band in l.bands. The account has to be set before the sub-report
    // rewinds its pipeline, because First() looks for the account held at that moment.
    int conta = (int)a.Field("CD_CONTA").AsDecimal().Truncated();
    proc_r.account = proc_r2.account = conta;
  });
  Document doc = Generate(r);
  // 70 lines of 5 mm need 350 mm, more than one landscape page holds. The assertion stops the test
  // here because the pages at index 1 and 2 are read below.
  ASSERT_GE(doc.pages.size(), 3u) << "account 102 runs onto a second page";
  auto first = PageTexts(doc, 0);
  EXPECT_TRUE(Contains(first, "101"));
  EXPECT_TRUE(Contains(first, "2- Nº"));
  EXPECT_TRUE(Contains(first, "PROC A3"));
  EXPECT_TRUE(Contains(first, "(Continuação)")) << "the continuation block prints with no lines";
  // Whole texts are compared, so PROC B1 is not confused with PROC B10.
  EXPECT_FALSE(Contains(first, "PROC B1"));
  EXPECT_TRUE(Contains(first, "10,75"));
  for (size_t p = 1; p < doc.pages.size(); ++p) {
    auto texts = PageTexts(doc, p);
    EXPECT_TRUE(Contains(texts, "99,00")) << "account totals on every page of account 102, page " << p + 1;
    EXPECT_FALSE(Contains(texts, "PROC A1"));
  }
  EXPECT_TRUE(Contains(PageTexts(doc, 1), "BRUNO"));
  EXPECT_TRUE(Contains(PageTexts(doc, 2), "PROC B70"));
  EXPECT_TRUE(Contains(PageTexts(doc, doc.pages.size() - 1), "(Continuação)"));
  EXPECT_GT(doc.page_width, doc.page_height);
}

}  // namespace
}  // namespace orv::report
