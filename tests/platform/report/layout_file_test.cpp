/*
 * Checks that layouts survive being written as text and read back, and that unusable text is
 * refused with the right exception. A richly filled layout, the fixture list and an empty layout
 * go through WriteLayout and ParseLayout and must come back equal. The refusal cases separate text
 * in a foreign format from text that is merely broken, and a failed load must leave the report
 * unchanged.
 */
#include "platform/report/layout_file.h"

#include <gtest/gtest.h>

#include "platform/report/report.h"
#include "tests/platform/report/layouts.h"

namespace orv::report {
namespace {

using test::FixtureList;

// A layout that uses every kind of component and the non-default value of most settings.
Layout EveryKind() {
  Layout l;
  l.name = "repGuia";
  l.pipeline = "Rel";
  l.device_type = "Printer";
  l.two_pass = true;
  // Margins 1 to 4 all differ, so swapping two of them while saving or loading would break the
  // comparison.
  l.page = {"Custom", true, 100.5, 150.25, 1, 2, 3, 4};
  l.groups = {{"grpConta", "CD_CONTA", true, true, true}};
  Band header = test::MakeBand(BandKind::GroupHeader, 12, {}, "grpConta");
  Component region = test::Label("regBox", "", 0, 0, 50, 10);
  region.kind = ComponentKind::Region;
  region.fill = true;
  region.background = 0xEEEEEE;
  region.children = {test::Label("lblBox", "1- Registro ANS", 1, 1), test::DBText("dbAns", "REGISTRO_ANS", 1, 5)};
  header.components.push_back(region);
  Band detail = test::MakeBand(BandKind::Detail, 8, {});
  detail.columns = 2;
  detail.column_width = 101;
  // The line break in the caption has to survive the escaping of the text format.
  Component memo = test::Label("memObs", "linha 1\nlinha 2", 0, 0, 60, 4);
  memo.kind = ComponentKind::Memo;
  memo.stretch = true;
  memo.font = {"Draft 17cpi", 6, true, true, true, 0x112233};
  detail.components.push_back(memo);
  Component calc = test::Calc("calcTotal", "VALOR", "grpConta", 60, 0);
  calc.calc = CalcKind::Average;
  calc.look_ahead = true;
  detail.components.push_back(calc);
  Component var = test::Label("varLinha", "", 100, 0);
  var.kind = ComponentKind::Variable;
  var.calc_hook = "NumeroLinha";
  var.reset = ResetScope::Page;
  detail.components.push_back(var);
  Component sys = test::Label("svData", "Emitido em ", 0, 4);
  sys.kind = ComponentKind::SystemVariable;
  sys.sysvar = SysVarKind::PrintDateTime;
  sys.display_format = "dd/mm/yyyy hh:nn:ss";
  detail.components.push_back(sys);
  Component img = test::Label("imgLogo", "", 0, 0, 20, 20);
  img.kind = ComponentKind::Image;
  // The length is given because the ninth byte is zero: built from a plain C string, the picture
  // would end after 8 bytes. A byte such as 0xff is not valid UTF-8, so the picture cannot go into
  // the JSON unencoded.
  img.picture = std::string("\x89PNG\r\n\x1a\n\0\x01\x02\xff", 12);
  img.keep_aspect = false;
  detail.components.push_back(img);
  Component line = test::Label("linV", "", 0, 0, 0.5, 8);
  line.kind = ComponentKind::Line;
  line.line = LineKind::Vertical;
  line.pen_style = PenStyle::Double;
  detail.components.push_back(line);
  Component shape = test::Label("shpBox", "", 0, 0, 10, 10);
  shape.kind = ComponentKind::Shape;
  shape.shape = ShapeKind::Ellipse;
  detail.components.push_back(shape);
  Component check = test::DBText("chkGestacao", "GESTACAO", 0, 0);
  check.kind = ComponentKind::CheckBox;
  check.checked_value = "T";
  detail.components.push_back(check);
  Component bar = test::DBText("barMatricula", "NMATRICULA", 0, 0);
  bar.kind = ComponentKind::BarCode;
  bar.bar_width = 0.3;
  bar.show_text = false;
  detail.components.push_back(bar);
  Component brk = test::Label("pbQuebra", "", 0, 7);
  brk.kind = ComponentKind::PageBreak;
  detail.components.push_back(brk);
  Component sub = test::Label("subProc", "", 0, 8, 190, 10);
  sub.kind = ComponentKind::SubReport;
  // A whole layout sits inside this component, so its pipeline and bands must be saved along with
  // it.
  Layout child;
  child.name = "subProc";
  child.pipeline = "ProcR";
  child.bands = {test::MakeBand(BandKind::Detail, 4, {test::DBText("dbProcData", "DATA", 0, 0, 20, "dd/mm/yyyy")})};
  sub.subreport = {child};
  detail.components.push_back(sub);
  // The list copies header and detail, so both must be complete by now.
  l.bands = {test::MakeBand(BandKind::Title, 10, {test::Label("lblTitulo", "GUIA", 0, 0)}), header, detail,
             test::MakeBand(BandKind::GroupFooter, 5, {}, "grpConta")};
  l.bands[0].new_page = true;
  return l;
}

TEST(LayoutFile, SavesAndReloadsIdentically) {
  for (const Layout& original : {EveryKind(), FixtureList(), Layout{}}) {
    std::string saved = WriteLayout(original);
    Layout reloaded = ParseLayout(saved);
    // Comparing the layouts finds a setting lost on the way; comparing the second text with the
    // first also shows that writing is repeatable.
    EXPECT_TRUE(reloaded == original) << saved;
    EXPECT_EQ(WriteLayout(reloaded), saved);
  }
}

TEST(LayoutFile, LeavesDefaultsOut) {
  Layout l;
  l.bands = {test::MakeBand(BandKind::Detail, 5, {test::Label("lbl", "Olá", 0, 0)})};
  std::string saved = WriteLayout(l);
  // The label leaves this property at its default, so the name must not appear at all.
  EXPECT_EQ(saved.find("transparent"), std::string::npos) << saved;
  // The accented letter is expected as it stands, not as a numeric escape.
  EXPECT_NE(saved.find("\"caption\": \"Olá\""), std::string::npos) << saved;
}

TEST(LayoutFile, RefusesWhatIsNoLayout) {
  // foreign tells which exception is due: true for ForeignLayoutError, false for a LayoutError
  // that is not one.
  struct Case {
    std::string text;
    bool foreign;
  } cases[] = {
      {std::string("TPF0\x0bTppReport\x07ppRel", 20), true},
      {"object ppReport1: TppReport\n  PrinterSetup.PaperName = 'A4'\nend\n", true},
      {"  inherited ppRel: TppReport\nend", true},
      {"", false},
      {"{not json", false},
      {"[1,2]", false},
      {R"({"format": "outro", "version": 1, "report": {}})", false},
      {R"({"format": "orvalune-layout", "version": 99, "report": {}})", false},
      {R"({"format": "orvalune-layout", "version": 1, "report": {"bands": [{"kind": "Banda"}]}})", false},
      {R"({"format": "orvalune-layout", "version": 1, "report": {"bands": [{"height": "alto"}]}})", false},
      {R"({"format": "orvalune-layout", "version": 1, "report": {"bands": [{"components": [{"picture": "@@"}]}]}})", false},
  };
  for (const auto& c : cases) {
    // ForeignLayoutError is caught first so that it reaches its own handler even where it is also
    // a LayoutError. Text that parses without an exception fails the test too.
    try {
      ParseLayout(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ForeignLayoutError&) {
      EXPECT_TRUE(c.foreign) << c.text;
    } catch (const LayoutError&) {
      EXPECT_FALSE(c.foreign) << c.text;
    }
  }
}

TEST(LayoutFile, FailedLoadLeavesTheReportAsItWas) {
  Report report(FixtureList());
  // The saved text serves as a snapshot of the report's state. One foreign text and one JSON
  // object that names no format are then refused, and neither may leave a trace in it.
  std::string before = report.SaveLayout();
  EXPECT_THROW(report.LoadLayout("object ppReport1: TppReport\nend"), ForeignLayoutError);
  EXPECT_THROW(report.LoadLayout("{}"), LayoutError);
  EXPECT_EQ(report.SaveLayout(), before);
}

}  // namespace
}  // namespace orv::report
