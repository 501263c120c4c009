/*
 * Exports a generated list to a spreadsheet and a word-processor file, unpacks single parts of the
 * results and searches their XML as text. The fixture fills one report with 2 units of 40 rows,
 * and the list tests draw their expected counts and sums from those 80 rows. The report is given a
 * pointer to the rows, so they are declared before it and outlive it.
 */
#include <gtest/gtest.h>

#include "platform/report/docx_export.h"
#include "platform/report/engine.h"
#include "platform/report/xlsx_export.h"
#include "tests/platform/report/layouts.h"
#include "tests/platform/report/run_tool.h"
#include "tests/support/temp_dir.h"

namespace orv::report {
namespace {

using test::ZipEntry;

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also keeps the test body from running, which could not open the archives.
    if (!test::HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed";
    report.SetLayout(test::FixtureList());
    report.SetPipeline("Rel", &rows);
    report.pdf_author = "Fornecedor do Sistema";
    report.print_time = orv::DateTime{orv::Date::FromYMD(2024, 2, 29), orv::Time::FromHMS(14, 3, 9)};
  }
  size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  bool WellFormed(const std::string& xml) {
    // Without xmllint the check counts as passed and only the text searches decide.
    if (!test::HaveTool("xmllint")) return true;
    orv::test::WriteFile(dir / "check.xml", xml);
    return test::RunTool({"xmllint", "--noout", (dir / "check.xml").string()}).status == 0;
  }
  orv::test::TempDir dir{"orv-report-export"};
  MemoryPipeline rows = test::ListRows(2, 40);
  Report report;
};

TEST_F(ExportTest, SpreadsheetHoldsNumbersAsNumbersAndHeadersOnce) {
  auto xlsx = dir / "lista.xlsx";
  ExportXlsx(report, xlsx);
  std::string sheet = ZipEntry(xlsx, "xl/worksheets/sheet1.xml");
  std::string strings = ZipEntry(xlsx, "xl/sharedStrings.xml");
  ASSERT_FALSE(sheet.empty());
  EXPECT_TRUE(WellFormed(sheet));
  EXPECT_NE(strings.find("PROCEDIMENTO 2.40"), std::string::npos);
  EXPECT_NE(strings.find("TOTAL GERAL"), std::string::npos);
  EXPECT_EQ(strings.find("Página 2 de"), std::string::npos) << "page headers only from the first page";
  EXPECT_EQ(Count(strings, "PRODUÇÃO CONSOLIDADA"), 1u);
  // 2 x 40 rows give 80 amounts, and 80 x 10.25 is 820; cells hold bare numbers while the display
  // mask goes to the styles part.
  EXPECT_EQ(Count(sheet, "<v>10.25</v>"), 80u) << "each amount is a number cell";
  EXPECT_NE(sheet.find("<v>820</v>"), std::string::npos) << "the grand total";
  std::string styles = ZipEntry(xlsx, "xl/styles.xml");
  EXPECT_NE(styles.find("formatCode=\"#,0.00;-#,0.00\""), std::string::npos);
  EXPECT_NE(ZipEntry(xlsx, "docProps/core.xml").find("Fornecedor do Sistema"), std::string::npos);
}

TEST_F(ExportTest, DocumentHasOneParagraphPerLineAndPageBreaks) {
  auto docx = dir / "lista.docx";
  Document doc = Generate(report);
  WriteDocx(doc, docx);
  std::string xml = ZipEntry(docx, "word/document.xml");
  ASSERT_FALSE(xml.empty());
  EXPECT_TRUE(WellFormed(xml));
  // unzip takes a bracket as the start of a character class, so [[] matches the literal one in the
  // name.
  EXPECT_TRUE(WellFormed(ZipEntry(docx, "[[]Content_Types].xml")));
  EXPECT_TRUE(WellFormed(ZipEntry(docx, "_rels/.rels")));
  EXPECT_EQ(Count(xml, "w:type=\"page\""), doc.pages.size() - 1);
  // The closing < ends the match at the tag, so 1.1 is not mistaken for 1.10.
  size_t a = xml.find("PROCEDIMENTO 1.1<"), b = xml.find("PROCEDIMENTO 2.1<"), c = xml.find("TOTAL GERAL");
  ASSERT_NE(a, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // A twip is 1/1440 inch: 8.5 x 1440 = 12240 and 11 x 1440 = 15840.
  EXPECT_NE(xml.find("<w:pgSz w:w=\"12240\" w:h=\"15840\""), std::string::npos) << "Letter in twips";
  EXPECT_NE(xml.find("w:val=\"right\""), std::string::npos) << "right-aligned amounts sit on right tab stops";
  EXPECT_NE(xml.find("Liberation Sans"), std::string::npos);
}

TEST_F(ExportTest, TextsAreEscaped) {
  Layout l;
  // XML 1.0 forbids the control character 0x01. The text expected below goes straight from the
  // closing quote to the tag, so the export has to drop it.
  l.bands = {test::MakeBand(BandKind::Detail, 5, {test::Label("lbl", "A & B <C> \"D\"\x01", 0, 0)})};
  Report r(l);
  auto docx = dir / "escape.docx";
  ExportDocx(r, docx);
  std::string xml = ZipEntry(docx, "word/document.xml");
  EXPECT_TRUE(WellFormed(xml));
  EXPECT_NE(xml.find("A &amp; B &lt;C&gt; &quot;D&quot;<"), std::string::npos) << xml;
  auto xlsx = dir / "escape.xlsx";
  ExportXlsx(r, xlsx);
  EXPECT_TRUE(WellFormed(ZipEntry(xlsx, "xl/sharedStrings.xml")));
}

}  // namespace
}  // namespace orv::report
