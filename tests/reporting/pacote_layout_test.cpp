// Layout packages written and read by the report service, checked with the 7zz program itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/processo.h"
#include "platform/data/packet.h"
#include "platform/report/layout_file.h"
#include "platform/report/pdf_device.h"
#include "shell/u_arquivos.h"
#include "tests/reporting/frm_teste_relatorio.h"
#include "tests/support/pacote_7z.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::string kSenhaPacoteLayoutTest = "senhadopacote";

// The "-" sends the extracted text to standard output, where it is captured; pdftotext must be
// installed for these tests.
std::string TextoPdf(const fs::path& pdf) { return ExecutaPrograma({"pdftotext", pdf.string(), "-"}).saida; }

// A report service with its own temporary folder, a fixed clock and a sender that records each
// file instead of delivering it. The order of the fields matters: the folder must exist before the
// service is built on its path.
struct Servico {
  TempDir dir{"orv-pacote"};
  // Joining with an empty name leaves a separator at the end of the path.
  TReportClass rel{(dir.path() / "").string()};
  std::vector<std::pair<std::string, std::string>> enviados;
  Servico() {
    rel.SenhaPacote = kSenhaPacoteLayoutTest;
    // 4500 ten-thousandths of a second are 450 ms, which gives "Report-102030.450.7z". With the
    // name known in advance, a test can also block the archive's path before packing.
    rel.Relogio = [] { return DateTime{Date::FromYMD(2026, 3, 14), Time::FromHMS(10, 20, 30, 4500)}; };
    // The sender captures this object's address, so a copy of the fixture would still record into
    // the original.
    rel.Sessao.EnviaArquivo = [this](const std::string& a, const std::string& n) { enviados.emplace_back(a, n); };
  }
};

TEST(PacoteLayout, HoldsOneDataFilePerDatasetThePipelinesTheHeaderAndTheTemplateInOrder) {
  Servico s;
  test::RelatorioDeTeste t;
  const std::string pacote = s.rel.Rel_SalvarLayoutArquivo(&t.dono, t.rel, "Modelos de Teste", "frmTesteRel");
  EXPECT_EQ(fs::path(pacote).filename(), "Report-102030.450.7z");
  ASSERT_EQ(s.enviados.size(), 1u);
  EXPECT_EQ(s.enviados[0].second, "Report-102030.450.7z");
  // Four pipelines give three data files, because ppRel and ppRel2 share cdsRel and it is written
  // once. The form's data comes first, then the module's, then the pipeline table, the header and
  // the template.
  EXPECT_EQ(test::Entradas7z(pacote), (std::vector<std::string>{"CDSREL.XML", "CDSCAB.XML", "CDSLOGO.XML", "RPTLISTAPIPE.XML",
                                                        "CABREL.XML", "RPTLISTA.RTM"}));

  fs::path pasta = s.dir / "saida";
  ASSERT_TRUE(Descompacta7z(pacote, pasta, kSenhaPacoteLayoutTest));
  // The datasets start without fields; structure and rows both come from the XML.
  auto carrega = [&](const char* nome, data::TClientDataSet& cds) { cds.LoadFromXml(ReadFile(pasta / nome)); };
  data::TClientDataSet rel("x"), cab("y"), logo("z"), pipe("p"), cabrel("c");
  carrega("CDSREL.XML", rel);
  carrega("CDSCAB.XML", cab);
  carrega("CDSLOGO.XML", logo);
  carrega("RPTLISTAPIPE.XML", pipe);
  carrega("CABREL.XML", cabrel);
  // The form's dataset holds two rows, MARIA and JOSE, so zero here shows that they were left out
  // on purpose.
  EXPECT_EQ(rel.RecordCount(), 0) << "named fields: the structure only";
  ASSERT_EQ(rel.FieldCount(), 2u);
  EXPECT_EQ(rel.Fields(0).FieldName, "NOME");
  EXPECT_EQ(rel.Fields(0).Size, 60);
  EXPECT_EQ(cab.RecordCount(), 1) << "automatic fields: the rows";
  EXPECT_EQ(cab.FieldByName("CAB1").AsString(), "PREFEITURA DE TESTE");
  // The logo's field is declared by name like those of cdsRel, so the structure-only rule would
  // have emptied it; its row must survive as an exception.
  EXPECT_EQ(logo.RecordCount(), 1) << "the logo always goes with its rows";

  // One row per pipeline and dataset; the module's pipelines name their owner.
  struct Linha {
    std::string nome, usuario, dataset, form, tipo;
    bool operator==(const Linha&) const = default;
  };
  std::vector<Linha> linhas;
  // Sorting by name makes the comparison below independent of the order in which the rows were
  // written.
  pipe.SetIndexFieldNames("NAMEPIPELINE");
  for (pipe.First(); !pipe.Eof(); pipe.Next())
    linhas.push_back({pipe.FieldByName("NAMEPIPELINE").AsString(), pipe.FieldByName("USERPIPELINE").AsString(),
                      pipe.FieldByName("DATASET").AsString(), pipe.FieldByName("NAMEFORM").AsString(),
                      pipe.FieldByName("TYPEFORM").AsString()});
  // Names are stored in upper case but user names as they are. The owner columns stay empty for
  // the form's own pipelines, and both pipelines on cdsRel get a row.
  EXPECT_EQ(linhas, (std::vector<Linha>{{"PPCABECALHO", "CabMunicipio", "CDSCAB", "dm", "TDATAMODULE"},
                                        {"PPLOGO", "Logotipo", "CDSLOGO", "dm", "TDATAMODULE"},
                                        {"PPREL", "Rel", "CDSREL", "", ""},
                                        {"PPREL2", "Rel2", "CDSREL", "", ""}}));
  EXPECT_EQ(cabrel.FieldByName("FORMNAME").AsString(), "frmTesteRel");
  EXPECT_EQ(cabrel.FieldByName("REPORTNAME").AsString(), "rptLista");
  EXPECT_EQ(cabrel.FieldByName("REPORTTITLE").AsString(), "Modelos de Teste");

  // The template is the layout alone; the report still prints with its handlers.
  EXPECT_EQ(report::ParseLayout(ReadFile(pasta / "RPTLISTA.RTM")), t.rel.layout());
  // Printing after saving shows that packing left the report usable, with its handlers and its
  // rows still attached.
  report::PrintToPdf(t.rel, s.dir / "depois.pdf");
  const std::string texto = TextoPdf(s.dir / "depois.pdf");
  EXPECT_NE(texto.find(test::kTextoHandler), std::string::npos) << texto;
  EXPECT_NE(texto.find("MARIA"), std::string::npos) << texto;
}

TEST(PacoteLayout, APackingThatFailsSendsNothing) {
  Servico s;
  test::RelatorioDeTeste t;
  s.rel.SenhaPacote.clear();  // not configured: the user is told which setting is missing
  // Caught by hand because the text of the message is checked, not just the type of the exception.
  try {
    s.rel.Rel_SalvarLayoutArquivo(&t.dono, t.rel, "T", "frmTesteRel");
    ADD_FAILURE() << "a package without password";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("pacote_layout na seção [chaves]"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(s.enviados.empty());
  s.rel.SenhaPacote = kSenhaPacoteLayoutTest;
  // A folder with content sits at the archive's temporary path, so no file can be created there
  // and the packing fails after the password check has passed.
  fs::create_directories(s.dir / "Report-102030.450.7z.tmp" / "ocupado");  // the archive cannot be written
  EXPECT_THROW(s.rel.Rel_SalvarLayoutArquivo(&t.dono, t.rel, "T", "frmTesteRel"), std::runtime_error);
  EXPECT_TRUE(s.enviados.empty());
}

// An edited template comes back into the form's report by its name and keeps the form's handlers.
TEST(PacoteLayout, AnEditedTemplateKeepsTheHandlersAndAForeignOneChangesNothing) {
  Servico s;
  test::RelatorioDeTeste t;
  report::Layout editado = test::LayoutLista("Título Editado");
  editado.name = "rptOutroNome";
  WriteFile(s.dir / "editado.rtm", report::WriteLayout(editado));

  report::Report outro;
  outro.SetLayout(test::LayoutLista("x"));
  // The owner lists one report, whose layout is named "rptLista". A request for "rptOutro"
  // therefore matches nothing and returns an empty path.
  outro.layout().name = "rptOutro";
  EXPECT_EQ(s.rel.Rel_AtribuiMetodosLayout(&t.dono, t.rel, outro, (s.dir / "editado.rtm").string()), "");
  EXPECT_EQ(t.rel.layout().bands[0].components[0].caption, "Lista de Teste") << "no report of that name";

  // The name inside the file, "rptOutroNome", is ignored: the report passed in decides the target,
  // and the merged layout is written under its name in upper case plus "_NEW".
  const std::string novo = s.rel.Rel_AtribuiMetodosLayout(&t.dono, t.rel, t.rel, (s.dir / "editado.rtm").string());
  EXPECT_EQ(novo, (s.dir / "RPTLISTA_NEW.RTM").string());
  EXPECT_EQ(t.rel.layout().name, "rptLista") << "the form's report keeps its name";
  // The file returned must match what the form now holds, including the name it kept.
  EXPECT_EQ(report::ParseLayout(ReadFile(novo)), t.rel.layout());
  report::PrintToPdf(t.rel, s.dir / "editado.pdf");
  const std::string texto = TextoPdf(s.dir / "editado.pdf");
  EXPECT_NE(texto.find("Título Editado"), std::string::npos) << texto;
  EXPECT_NE(texto.find(test::kTextoHandler), std::string::npos) << texto;

  // Kept by value, so that it still shows the earlier state if a failed load were to alter the
  // report.
  const report::Layout antes = t.rel.layout();
  // A Delphi binary stream, an XML document and JSON without its closing brace: each must be
  // refused before the report is touched.
  for (const char* estranho : {"TPF0\x0bTppReport\x07ppRel", "<?xml version=\"1.0\"?><ppReport/>", "{\"nada\": 1"}) {
    WriteFile(s.dir / "estranho.rtm", estranho);
    EXPECT_THROW(s.rel.Rel_AtribuiMetodosLayout(&t.dono, t.rel, t.rel, (s.dir / "estranho.rtm").string()),
                 report::LayoutError);
    EXPECT_EQ(t.rel.layout(), antes);
  }
}

// Reading a package rebuilds its pipelines in the owner, over the data files it carries.
TEST(PacoteLayout, ReadingAPackageRebuildsItsPipelines) {
  Servico s;
  test::RelatorioDeTeste t;
  const std::string pacote = s.rel.Rel_SalvarLayoutArquivo(&t.dono, t.rel, "Modelos", "frmTesteRel");
  // This owner starts with no pipelines, so the four counted below can only come from the package.
  TDonoRelatorio outro;
  outro.Nome = "frmOutro";
  const std::string modelo = s.rel.Rel_CarregarLayoutArquivo(&outro, pacote, "N");
  EXPECT_EQ(modelo, (s.dir / "TEMPREL" / "RPTLISTA.RTM").string());
  ASSERT_EQ(outro.Pipelines.size(), 4u);
  const report::DataSetPipeline* cab = nullptr;
  for (const auto* p : outro.Pipelines)
    if (p->UserName == "CabMunicipio") cab = p;
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->Name, "PPCABECALHO");
  // The rebuilt pipeline belongs to the reading form, although the package recorded "dm" as its
  // owner.
  EXPECT_EQ(cab->OwnerName, "frmOutro");
  EXPECT_EQ(cab->dataset().FieldByName("CAB1").AsString(), "PREFEITURA DE TESTE");
  // A wrong password is reported by an empty path, not by an exception.
  s.rel.SenhaPacote = "outra";
  EXPECT_EQ(s.rel.Rel_CarregarLayoutArquivo(&outro, pacote, "N"), "") << "a wrong password";
}

// Reading a package keeps to the configured unpack limit: one that unpacks to more gives an empty path
// and leaves nothing in the folder.
TEST(PacoteLayout, ReadingAPackageKeepsToTheUnpackLimit) {
  Servico s;
  test::RelatorioDeTeste t;
  const std::string pacote = s.rel.Rel_SalvarLayoutArquivo(&t.dono, t.rel, "Modelos", "frmTesteRel");
  TDonoRelatorio outro;
  outro.Nome = "frmOutro";
  // Far less than the package's files take once unpacked, so the read has to stop at the limit.
  s.rel.DescompactadoMaximo = 64;
  EXPECT_EQ(s.rel.Rel_CarregarLayoutArquivo(&outro, pacote, "N"), "");
  EXPECT_TRUE(outro.Pipelines.empty());
  // is_empty throws for a path that does not exist, so the folder itself must remain, with nothing
  // in it.
  EXPECT_TRUE(fs::is_empty(s.dir / "TEMPREL"));
  // The same package loads once the limit is back, which shows that the limit caused the refusal
  // and that a refused read does not spoil the next.
  s.rel.DescompactadoMaximo = kDescompactadoMaximo;
  EXPECT_EQ(s.rel.Rel_CarregarLayoutArquivo(&outro, pacote, "N"), (s.dir / "TEMPREL" / "RPTLISTA.RTM").string());
}

}  // namespace
}  // namespace orv
