/*
 * Drives the print preview through a web test client. A small form prints a two-row list into the
 * session's cache folder; the preview then shows the PDF, exports it to two other formats and
 * closes, after which the form receives the file name. The last test calls the export function
 * directly, without a session, to pin down the naming and replacing of files.
 */
#include "reporting/f_impressao.h"

#include <gtest/gtest.h>

#include "platform/report/engine.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using report::BandKind;
using report::ComponentKind;

// A form that prints one list through the report service, as a report form does.
class TfrmLista : public web::Form {
 public:
  // The output path starts empty because the cache folder belongs to a session; the click handler
  // fills it in before printing.
  TfrmLista() : web::Form("frmLista"), rel("") {
    btnImprimir = Add<web::Button>("btnImprimir", "Imprimir");
    lblResultado = Add<web::Label>("lblResultado");
    rows.AddRow({"MARIA"});
    rows.AddRow({"JOSÉ"});
    report::Layout l;
    l.pipeline = "Rel";
    report::Component db;
    db.kind = ComponentKind::DBText;
    db.name = "dbNome";
    db.field = "NOME";
    report::Band b;
    b.kind = BandKind::Detail;
    b.components = {db};
    l.bands = {b};
    report.SetLayout(l);
    report.SetPipeline("Rel", &rows);
    btnImprimir->OnClick = [this] {
      rel.Path = web::Session::Current().CacheDir().string();
      rel.Sessao = SessaoRelatorioWeb();
      std::string result;
      // The label is set once this call returns, so the test reads it after the preview has been
      // closed.
      rel.Rel_GerarRelatorioImpressao("Lista de Pacientes", report, result, true);
      lblResultado->SetCaption(result);
    };
  }
  web::Button* btnImprimir;
  web::Label* lblResultado;
  // Declared before the report, which gets a pointer to it, so that it is destroyed after the
  // report.
  report::MemoryPipeline rows{{"NOME"}};
  report::Report report;
  TReportClass rel;
};

TEST(TfrmImpressao, ShowsThePdfAndExportsTheSameReport) {
  TfrmLista* form = nullptr;
  web::test::TestClient c([&form](web::Session&, const web::QueryParams&) {
    auto f = std::make_unique<TfrmLista>();
    // A borrowed pointer: ownership goes to the caller of the factory, so the form may be read
    // only while the session keeps it.
    form = f.get();
    return f;
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnImprimir"); }));
  c.Click("btnImprimir");
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("fmeRelatorio"); }));
  std::string src = c.Prop("fmeRelatorio", "src").get<std::string>();
  EXPECT_NE(src.find("Lista_de_Pacientes_"), std::string::npos) << src;
  // The suffix ".pdf#zoom=100" has 13 characters, 4 for the extension and 9 for the viewer's
  // fragment.
  EXPECT_EQ(src.substr(src.size() - 13), ".pdf#zoom=100") << src;
  EXPECT_EQ(c.Text("btnSalvar"), "Exportar");
  // The "Exportar" menu: its items in order, offered when the report is known.
  auto itens = c.Prop("btnSalvar", "items");
  ASSERT_EQ(itens.size(), 2u) << itens.dump();
  EXPECT_EQ(itens[0].value("t", ""), ".DOCX  (Word)") << itens.dump();
  EXPECT_EQ(itens[1].value("t", ""), ".XLSX  (Excel)") << itens.dump();
  EXPECT_TRUE(itens[1].value("hidden", false) == false) << "exports offered when the report is known";

  // Excel, the second item, is chosen first and Word after it. The downloads must follow the order
  // of the clicks, not of the menu, and waiting for idle ends one export before the next begins.
  c.Send(c.Id("btnSalvar"), "item", "1");
  ASSERT_TRUE(c.WaitIdle());
  c.Send(c.Id("btnSalvar"), "item", "0");
  ASSERT_TRUE(c.WaitIdle());
  std::vector<std::string> downloads;
  for (const auto& op : c.Ops())
    if (op.value("op", "") == "download") downloads.push_back(op.value("name", ""));
  ASSERT_EQ(downloads.size(), 2u);
  EXPECT_EQ(downloads[0].rfind("download-Lista_de_Pacientes_", 0), 0u) << downloads[0];
  EXPECT_EQ(downloads[0].substr(downloads[0].size() - 5), ".xlsx");
  EXPECT_EQ(downloads[1].substr(downloads[1].size() - 5), ".docx");

  c.Click("btnSair");
  // The frame goes away before the click handler has necessarily finished; waiting for idle as
  // well lets it set the label.
  ASSERT_TRUE(c.WaitFor([&] { return !c.Has("fmeRelatorio"); }));
  ASSERT_TRUE(c.WaitIdle());
  std::string result;
  c.Run([&] { result = form->lblResultado->Caption(); });
  ASSERT_FALSE(result.empty());
  c.Run([&] {
    auto dir = web::Session::Current().CacheDir();
    EXPECT_TRUE(std::filesystem::exists(dir / result));
    // Drops the 4 characters of ".pdf", so the exports are looked for under the same base name as
    // the PDF.
    std::string base = result.substr(0, result.size() - 4);
    EXPECT_TRUE(std::filesystem::exists(dir / (base + ".xlsx")));
    EXPECT_TRUE(std::filesystem::exists(dir / (base + ".docx")));
    EXPECT_EQ(form->report.layout().device_type, "Docx") << "the device type stays at the last export";
  });
}

TEST(ExportaRelatorio, NamesTheExportAfterThePdfAndReplacesIt) {
  orv::test::TempDir dir("orv-exporta");
  report::Report r;
  orv::test::WriteFile(dir / "rel_140309.045.docx", "antigo");
  // Of the PDF's path only the file name counts: the export goes to the folder given as the third
  // argument, though the path names "/outra/pasta".
  auto out = ExportaRelatorio(r, "/outra/pasta/rel_140309.045.pdf", dir.path(), TipoExportacao::Docx);
  EXPECT_EQ(out, dir / "rel_140309.045.docx");
  EXPECT_NE(orv::test::ReadFile(out), "antigo");
  EXPECT_EQ(NomeDownload(out), "download-rel_140309.045.docx");
  // Just the last ".pdf" is exchanged, so "a.pdf.pdf" becomes "a.pdf.xlsx".
  EXPECT_EQ(ExportaRelatorio(r, "a.pdf.pdf", dir.path(), TipoExportacao::Xlsx), dir / "a.pdf.xlsx");
  EXPECT_EQ(r.layout().device_type, "XlsxReport");
}

}  // namespace
}  // namespace orv
