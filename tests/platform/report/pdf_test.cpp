/*
 * Prints reports to PDF and checks the files from outside, with command-line tools that read back
 * text, page data, pictures and bar codes. The tests build a layout, print it into a temporary
 * folder and compare what the tools find with what the layout put in. Where text is not enough,
 * the page is rendered to pixels, which shows what covers what and whether bars can be scanned. A
 * test skips when a tool it needs is missing.
 */
#include "platform/report/pdf_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/report/engine.h"
#include "tests/platform/report/layouts.h"
#include "tests/platform/report/run_tool.h"
#include "tests/support/imagens.h"
#include "tests/support/temp_dir.h"

namespace orv::report {
namespace {

using test::PdfInfo;
using test::PdfText;
using orv::test::JpegBytes;
using orv::test::PngBytes;

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at the first missing tool and keeps the test body from running.
    // Tools that single tests need are looked for in those tests.
    for (const char* tool : {"pdftotext", "pdfinfo"})
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  }
  orv::test::TempDir dir{"orv-report-pdf"};
};

TEST_F(PdfTest, FixtureListPrintsItsTextsInOrderOnLetterPages) {
  // 3 units of 40 rows at 10.25 give 410,00 a unit and 1.230,00 in all, the sums looked for in the
  // text below.
  MemoryPipeline rows = test::ListRows(3, 40);
  Report report(test::FixtureList());
  report.SetPipeline("Rel", &rows);
  report.pdf_author = "Fornecedor do Sistema";
  report.print_time = orv::DateTime{orv::Date::FromYMD(2024, 2, 29), orv::Time::FromHMS(14, 3, 9)};
  int completed = 0;
  // Counting instead of setting a flag makes a second firing fail as well as none.
  report.OnReport(ReportEvent::OnPrintingComplete, [&](EventArgs&) { ++completed; });
  auto pdf = dir / "lista.pdf";
  PrintToPdf(report, pdf);
  EXPECT_EQ(completed, 1);

  EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
  // Letter is 8.5 x 11 inches, which is 612 x 792 points at 72 to the inch.
  EXPECT_NE(PdfInfo(pdf, "Page size").find("612 x 792"), std::string::npos) << PdfInfo(pdf, "Page size");
  EXPECT_EQ(PdfInfo(pdf, "Title"), "Impressão");
  EXPECT_EQ(PdfInfo(pdf, "Author"), "Fornecedor do Sistema");

  std::string text = PdfText(pdf);
  std::vector<std::string> in_order = {"PRODUÇÃO CONSOLIDADA", "Página 1 de 3", "Unidade:", "UNIDADE 1",
                                       "PROCEDIMENTO 1.1", "SUB-TOTAL", "410,00", "UNIDADE 2", "Página 2 de 3",
                                       "UNIDADE 3", "TOTAL GERAL", "1.230,00", "Emitido em 29/02/2024 14:03:09"};
  size_t at = 0;
  for (const auto& t : in_order) {
    // Each search starts where the last match began, so a text that turns up only earlier counts
    // as out of order.
    size_t found = text.find(t, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << t << "\n" << text;
    at = found;
  }
  // Right-aligned amounts end at the column's right edge: the line with the grand total ends with it.
  size_t line_start = text.rfind('\n', text.find("TOTAL GERAL")) + 1;
  // line_start is 0 when no line break comes before the total, because npos + 1 wraps round to
  // zero.
  std::string line = text.substr(line_start, text.find('\n', line_start) - line_start);
  // The expected amount is 8 characters long, so the cut starts 7 before the last non-blank one;
  // trailing blanks do not matter.
  EXPECT_EQ(line.substr(line.find_last_not_of(' ') - 7, 8), "1.230,00") << line;
}

TEST_F(PdfTest, PaperAndOrientation) {
  // Points are millimetres x 72 / 25.4: A4's 210 x 297 gives 595.276 x 841.89, and landscape swaps
  // the two.
  struct Case {
    const char* paper;
    bool landscape;
    const char* size;
  } cases[] = {{"A4", false, "595.276 x 841.89"}, {"A4", true, "841.89 x 595.276"}, {"Letter", false, "612 x 792"}};
  for (const auto& c : cases) {
    Layout l;
    l.page.paper = c.paper;
    l.page.landscape = c.landscape;
    l.bands = {test::MakeBand(BandKind::Detail, 5, {test::Label("lbl", "texto", 0, 0)})};
    Report r(l);
    auto pdf = dir / "papel.pdf";
    PrintToPdf(r, pdf);
    EXPECT_NE(PdfInfo(pdf, "Page size").find(c.size), std::string::npos) << c.paper << " " << PdfInfo(pdf, "Page size");
  }
  Layout custom;
  // 100 x 50 mm is 283.465 x 141.732 points. The layout has no bands, yet a page of that size must
  // come out.
  custom.page = {"Custom", false, 100, 50, 2, 2, 2, 2};
  Report r(custom);
  PrintToPdf(r, dir / "custom.pdf");
  EXPECT_NE(PdfInfo(dir / "custom.pdf", "Page size").find("283.465 x 141.732"), std::string::npos);
}

TEST_F(PdfTest, EmptyPipelineGivesAPdfWithoutDetail) {
  // The pipeline knows its fields but holds no rows: the grand total still prints, while no group
  // opens and so no sub-total does.
  MemoryPipeline rows = test::ListRows(0, 0);
  Report report(test::FixtureList());
  report.SetPipeline("Rel", &rows);
  auto pdf = dir / "vazio.pdf";
  PrintToPdf(report, pdf);
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  std::string text = PdfText(pdf);
  EXPECT_NE(text.find("TOTAL GERAL"), std::string::npos);
  EXPECT_EQ(text.find("SUB-TOTAL"), std::string::npos);
}

// One text in boxes of different settings, first seen and seen again: each box lays it out its own way.
TEST_F(PdfTest, RepeatedTextKeepsEachBoxsWrapping) {
  const std::string text = "ALFA BETA GAMA DELTA";
  auto box = [&](const std::string& name, double top, double width, bool wrap) {
    Component c = test::Label(name, text, 0, top, width, wrap ? 20 : 4);
    c.word_wrap = wrap;
    return c;
  };
  Layout l;
  // The boxes are stacked without overlap (0 to 20, 30 to 34, 40 to 60, 70 to 74), so a line of
  // extracted text holds the words of one box only. The counts below rely on that.
  l.bands = {test::MakeBand(BandKind::Detail, 100,
                            {box("estreito", 0, 14, true), box("largo", 30, 150, false), box("estreito2", 40, 14, true),
                             box("largo2", 70, 150, false)})};
  Report r(l);
  auto pdf = dir / "quebra.pdf";
  PrintToPdf(r, pdf);
  std::string out = PdfText(pdf, true);
  size_t whole = 0, at = 0;
  while ((at = out.find(text, at)) != std::string::npos) ++whole, at += text.size();
  EXPECT_EQ(whole, 2u) << out;  // the wide boxes, on one line each
  size_t alone = 0;
  std::stringstream lines(out);
  // DELTA without ALFA on its line means the text was broken; each narrow box adds one such line.
  for (std::string line; std::getline(lines, line);)
    if (line.find("DELTA") != std::string::npos && line.find("ALFA") == std::string::npos) ++alone;
  EXPECT_EQ(alone, 2u) << out;  // the narrow boxes, wrapped
}

// The page rendered in grey at one pixel a point: the darkest pixel of a box given in millimetres.
int Darkest(const std::filesystem::path& pgm, double left, double top, double width, double height) {
  // A file that cannot be opened leaves w and h at 0, so nothing is scanned and 255 comes back, as
  // for a white box.
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // A single whitespace byte parts the PGM header from the pixels; skipping more could eat pixel
  // data.
  in.get();
  std::vector<unsigned char> px(static_cast<size_t>(w) * h);
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  // Truncates to whole pixels, so 30 mm, or 85.04 points, becomes 85. This holds only for a page
  // rendered at 72 dpi.
  const auto at = [](double mm) { return static_cast<int>(mm * 72 / 25.4); };
  int darkest = 255;
  for (int y = at(top); y < at(top + height) && y < h; ++y)
    for (int x = at(left); x < at(left + width) && x < w; ++x) darkest = std::min<int>(darkest, px[y * w + x]);
  return darkest;
}

// Texts of several fonts and colours on one page, and shapes between them: each text reads back as it
// was given, and a shape covers the texts before it and lies under the ones after it.
TEST_F(PdfTest, TextsAndShapesKeepTheirOrderAndTheirWords) {
  if (!test::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  auto fundo = [](const std::string& name, double top) {
    Component c = test::Label(name, "", 5, top, 60, 15);
    c.kind = ComponentKind::Shape;
    c.fill = true;
    c.background = 0xC0C0C0;
    // A pen width of 0 keeps an outline from darkening the area, which is measured right up to its
    // edges.
    c.pen_width = 0;
    return c;
  };
  auto negrito = [](const std::string& name, const std::string& caption, double top) {
    Component c = test::Label(name, caption, 100, top, 80, 6);
    c.font.bold = true;
    return c;
  };
  Component vermelho = test::Label("lblVermelho", "Atenção: ficha sem CNS", 100, 20, 60, 6);
  vermelho.font.color = 0xFF0000;
  Layout l;
  l.page.margin_left = l.page.margin_top = 0;  // boxes at their place on the page
  // The order in this list is the order of drawing: lblSob comes before the shape at its place,
  // lblSobre after the one at its own.
  l.bands = {test::MakeBand(BandKind::Title, 80,
                            {test::Label("lblSob", "ESCONDIDO", 10, 10, 40, 6), fundo("shpCobre", 5),
                             fundo("shpFundo", 30), test::Label("lblSobre", "VISÍVEL", 10, 35, 40, 6),
                             negrito("lblNegrito", "CONCEIÇÃO", 10), vermelho,
                             test::Label("lblProfissional", "Profissional da ficha: Açúcar", 100, 30, 80, 6),
                             negrito("lblNegrito2", "CONCEIÇÃO DE FÁTIMA", 40)})};
  Report r(l);
  auto pdf = dir / "ordem.pdf";
  PrintToPdf(r, pdf);
  const std::string text = PdfText(pdf);
  for (const char* t : {"CONCEIÇÃO", "Atenção: ficha sem CNS", "Profissional da ficha: Açúcar", "VISÍVEL",
                        "CONCEIÇÃO DE FÁTIMA"})
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  // 72 dpi makes one pixel a point, as Darkest expects, and -singlefile leaves the page number out
  // of the name ordem.pgm.
  ASSERT_EQ(test::RunTool({"pdftoppm", "-r", "72", "-gray", "-singlefile", pdf.string(), (dir / "ordem").string()}).status, 0);
  const auto pgm = dir / "ordem.pgm";
  // The fill is grey 192, so a minimum of 150 or more means no dark text shows through, while
  // black letters on top pull it under 100.
  EXPECT_GE(Darkest(pgm, 5, 5, 60, 15), 150) << "the shape drawn after the text covers it";
  EXPECT_LT(Darkest(pgm, 5, 30, 60, 15), 100) << "the text drawn after the shape lies on it";
  EXPECT_LT(Darkest(pgm, 100, 10, 60, 6), 100) << "the bold text is drawn";
}

TEST_F(PdfTest, Code39ReadsBackFromTheRenderedPage) {
  if (!test::HaveTool("zbarimg") || !test::HaveTool("pdftoppm")) GTEST_SKIP() << "zbar-tools or pdftoppm missing";
  MemoryPipeline rows({"NMATRICULA"});
  rows.AddRow({Value(int64_t{123456})});
  // Code 39 has no lower-case letters, so this value is expected back as AB-12.
  rows.AddRow({Value("ab-12")});
  Layout l;
  l.pipeline = "Rel";
  Component bar = test::DBText("barMatricula", "NMATRICULA", 10, 5, 80);
  bar.kind = ComponentKind::BarCode;
  bar.height = 15;
  // 0.254 mm is 1/100 inch, exactly 3 pixels at the 300 dpi used below, so a narrow bar falls on
  // whole pixels.
  bar.bar_width = 0.254;
  l.bands = {test::MakeBand(BandKind::Detail, 30, {bar})};
  Report r(l);
  r.SetPipeline("Rel", &rows);
  auto pdf = dir / "barras.pdf";
  PrintToPdf(r, pdf);
  ASSERT_EQ(test::RunTool({"pdftoppm", "-r", "300", "-png", "-singlefile", pdf.string(), (dir / "barras").string()}).status, 0);
  // All symbologies are turned off before Code 39 is turned on, so no other code type can be
  // reported; the order of the options matters.
  auto scan = test::RunTool({"zbarimg", "--quiet", "-Sdisable", "-Scode39.enable", (dir / "barras.png").string()});
  EXPECT_NE(scan.out.find("CODE-39:123456"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("CODE-39:AB-12"), std::string::npos) << scan.out;
}

TEST_F(PdfTest, PicturesFromBlobsAndFromTheLayout) {
  if (!test::HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages missing";
  MemoryPipeline rows({"FOTO"});
  rows.AddRow({Value::FromBytes(JpegBytes(40, 30))});
  // Of the three rows only the first has a real picture; this one holds other bytes and the next
  // an empty value. With the picture in the title that makes 2 images.
  rows.AddRow({Value::FromBytes("not a picture")});
  rows.AddRow({Value()});
  Layout l;
  l.pipeline = "Rel";
  Component foto = test::DBText("imgFoto", "FOTO", 0, 0, 25);
  foto.kind = ComponentKind::DBImage;
  foto.height = 33;
  Component brasao = test::Label("imgBrasao", "", 30, 0, 20, 20);
  brasao.kind = ComponentKind::Image;
  brasao.picture = PngBytes(16, 16);
  l.bands = {test::MakeBand(BandKind::Title, 25, {brasao}), test::MakeBand(BandKind::Detail, 35, {foto})};
  Report r(l);
  r.SetPipeline("Rel", &rows);
  auto pdf = dir / "fotos.pdf";
  PrintToPdf(r, pdf);
  std::string list = test::RunTool({"pdfimages", "-list", pdf.string()}).out;
  EXPECT_NE(list.find("jpeg"), std::string::npos) << "the JPEG is embedded as it is\n" << list;
  int images = -2;  // the two heading lines
  for (char ch : list) images += ch == '\n';
  EXPECT_EQ(images, 2) << "a blob that is no picture leaves its box empty\n" << list;
}

TEST_F(PdfTest, SessionsRenderAtTheSameTime) {
  // Each session prints on its own worker thread.
  std::vector<std::thread> workers;
  // Sized up front so that each thread writes its own element: no lock is needed, and no growth
  // moves the strings meanwhile.
  std::vector<std::string> texts(3);
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([&, t] {
      // Pipeline, report and output file belong to the thread alone. The row count differs by
      // thread, so the last rows looked for are 2.30, 2.31 and 2.32.
      MemoryPipeline rows = test::ListRows(2, 30 + t);
      Report report(test::FixtureList());
      report.SetPipeline("Rel", &rows);
      auto pdf = dir / ("paralelo" + std::to_string(t) + ".pdf");
      PrintToPdf(report, pdf);
      texts[t] = PdfText(pdf);
    });
  // The texts may be read only after the threads that write them have ended.
  for (auto& w : workers) w.join();
  for (int t = 0; t < 3; ++t)
    EXPECT_NE(texts[t].find("PROCEDIMENTO 2." + std::to_string(30 + t)), std::string::npos) << t;
}

TEST_F(PdfTest, UnwritableFileIsReported) {
  Report r;
  // The folder sem-pasta is not created, so the output file cannot be opened and the failure must
  // surface as an exception.
  EXPECT_THROW(PrintToPdf(r, dir / "sem-pasta" / "x.pdf"), std::runtime_error);
}

}  // namespace
}  // namespace orv::report
