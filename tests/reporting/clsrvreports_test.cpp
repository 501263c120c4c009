// The tool launcher against a stand-in program installed under both tools' names, and the server
// report viewer's conversions through it.
#include "reporting/clSrvReports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "reporting/f_uni_impressao.h"
#include "shell/u_arquivos.h"
#include "shell/u_criptografa.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/reporting/ferramenta_falsa.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using test::Chamadas;
using test::Instala;

// The two keys differ, so an argument scrambled with the wrong one would not match the expected
// text.
const TChavesFerramentas kChaves{"CHAVERELATO", "chaves12345678"};

// Sets one environment variable for a scope, or removes it when `valor` is null. The destructor
// unsets it instead of restoring an earlier value, and the name is kept as a pointer, so it must
// outlive the object.
struct Ambiente {
  Ambiente(const char* nome, const char* valor) : nome_(nome) {
    if (valor) ::setenv(nome, valor, 1);
    else ::unsetenv(nome);
  }
  ~Ambiente() { ::unsetenv(nome_); }
  const char* nome_;
};

TEST(TclRep, KindsByNumber) {
  // 7 and -1 lie just outside the known kinds on either side and must give an empty name.
  const std::pair<int, const char*> casos[] = {{0, "DOC"}, {1, "XLS"}, {2, "TXT"},      {3, "HTML"}, {4, "PDF"},
                                               {5, "MERGE"}, {6, "COMPRESS"}, {7, ""}, {-1, ""}};
  for (const auto& [n, nome] : casos) EXPECT_EQ(TclRep::getTipo(n), nome) << n;
}

TEST(TclRep, TheConversionToolsScrambling) {
  struct Caso {
    const char* texto;
    const char* chave;
    const char* hex;
  };
  // Each UTF-16 unit is XORed with the next key character and written in upper-case hex. For "ABC"
  // with "ab": 0x41 ^ 0x61 = 20, 0x42 ^ 0x62 = 20, then 0x43 ^ 0x61 = 22.
  const Caso casos[] = {
      {"A", "a", "20"},
      {"ABC", "ab", "202022"},       // the key starts again
      {"\n", "a", "6B"},             // at least two digits
      {"a", "a", "00"},
      {"é", "a", "88"},              // 0xE9: still two digits
      {"€", "a", "20CD"},            // above 255: more digits
      {"😀", "ab", "D85CDE62"},      // both halves of a surrogate pair
      {"", "a", ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(TclRep::CriptoHexConversor(c.texto, c.chave), c.hex) << c.texto;
}

TEST(TclRep, PastaFerramentas) {
  const std::pair<const char*, const char*> casos[] = {
      {"\"C:\\\\zav\\\\ferramentas\\\\\"", "C:\\zav\\ferramentas\\"},
      {"\\\\?\\C:\\zav", "C:\\zav"},
      {"/opt/zav/ferramentas/", "/opt/zav/ferramentas/"},
      {"/opt/a \"b\" c", "/opt/a \"b\" c"},
  };
  for (const auto& [entrada, pasta] : casos) EXPECT_EQ(TclRep::PastaFerramentas(entrada), pasta) << entrada;
}

// The tool runs from its versioned copy with exactly one argument, whatever its folder holds.
TEST(TclRep, RunsTheVersionedCopyWithItsOneArgument) {
  TempDir dir("orv-clrep");
  // The name is full of characters a shell would act on. If the launch went through one, `touch`
  // would leave a file called invadido, which is looked for below in both folders.
  const fs::path pasta = dir / "ferramentas com ; 'aspas' e $(touch invadido) `touch invadido`";
  Instala(pasta);
  Ambiente chave("ORV_FALSA_CHAVE", kChaves.conversor.c_str());
  const std::string destino = (dir / "ficha.doc").string();
  nlohmann::ordered_json p;
  p["ArqOrigem"] = (dir / "ficha.pdf").string();
  p["ArqDestino"] = destino;
  p["Tipo"] = "DOC";
  p["Sistema"] = "ZAVWEB";
  std::string resultado;
  TclRep::getDOCPRN(kChaves, "\"" + pasta.string() + "\"", p.dump(), resultado, true);
  EXPECT_EQ(resultado, "OK");
  // The destination and the kind reach the tool only inside the scrambled argument, so this
  // content shows that it could be read back with the key.
  EXPECT_EQ(ReadFile(destino), "convertido DOC");
  auto chamadas = Chamadas(pasta);
  ASSERT_EQ(chamadas.size(), 1u);
  // A recorded call is the program name followed by its arguments. The request is wrapped in
  // brackets, as a one-item array, before it is scrambled.
  EXPECT_EQ(chamadas[0], (std::vector<std::string>{"DOCPRN210015.exe",
                                                   TclRep::CriptoHexConversor("[" + p.dump() + "]", kChaves.conversor)}));
  EXPECT_FALSE(fs::exists(pasta / "invadido"));
  EXPECT_FALSE(fs::exists(dir / "invadido"));
  struct stat st {};
  ASSERT_EQ(::stat((pasta / "DOCPRN210015.exe").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "the copy keeps its executable bits";

  // The report tool: its argument scrambled with the report tool's key, its folder from `caminho`.
  nlohmann::ordered_json r;
  r["caminho"] = pasta.string();
  r["relatorio"] = "FICHA";
  TclRep::getSrvReports(kChaves, r.dump(), true);
  chamadas = Chamadas(pasta);
  // The record keeps growing across launches, so the conversion above is still entry 0 and this
  // call is entry 1.
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[1], (std::vector<std::string>{"zavreports210015.exe", TEvCriptografa(kChaves.relatorios)
                                                                               .TextToCriptoHex("[" + r.dump() + "]")}));

  // Without its key a tool is not started.
  std::string sem;
  TclRep::getDOCPRN({"", ""}, pasta.string(), p.dump(), sem, true);
  TclRep::getSrvReports({"", ""}, r.dump(), true);
  EXPECT_EQ(sem, "");
  // Still 2: neither call without a key started anything.
  EXPECT_EQ(Chamadas(pasta).size(), 2u);
  // A missing tool gives an empty answer.
  TclRep::getDOCPRN(kChaves, (dir / "vazia").string(), p.dump(), sem, true);
  EXPECT_EQ(sem, "");
}

TEST(TclRep, TheAnswerOfTheConversionTool) {
  TempDir dir("orv-clrep-resp");
  Instala(dir.path());
  Ambiente chave("ORV_FALSA_CHAVE", kChaves.conversor.c_str());
  // The answer is trimmed, and one that begins with "ok" in either case is cut down to "OK", as "
  // OKAY, feito" shows. Other text comes back whole.
  const std::pair<const char*, const char*> casos[] = {
      {"  ok  ", "OK"},
      {" OKAY, feito", "OK"},
      {"  Falha na convers\xE3o  ", "Falha na conversão"},  // read as Windows-1252
      {"", ""},
  };
  nlohmann::ordered_json p;
  p["ArqDestino"] = (dir / "x.doc").string();
  p["Tipo"] = "DOC";
  for (const auto& [resposta, resultado] : casos) {
    Ambiente r("ORV_FALSA_RESPOSTA", resposta);
    // A marker that must be overwritten: for the empty answer, a result left untouched would still
    // read "antes".
    std::string obtido = "antes";
    TclRep::getDOCPRN(kChaves, dir.path().string(), p.dump(), obtido, true);
    EXPECT_EQ(obtido, resultado) << resposta;
  }
  // Not waited for: no answer.
  std::string obtido = "antes";
  TclRep::getDOCPRN(kChaves, dir.path().string(), p.dump(), obtido, false);
  EXPECT_EQ(obtido, "");
}

// The viewer, in a session whose settings hold the tools' keys, over a report-server PDF.
class Visualizador : public ::testing::Test {
 protected:
  void SetUp() override {
    Instala(ferramentas_.path());
    ::setenv("ORV_FALSA_CHAVE", kChaves.conversor.c_str(), 1);
    Configuracao config;
    config.chave_relatorios = kChaves.relatorios;
    config.chave_conversor = kChaves.conversor;
    const std::string pasta = ferramentas_.path().string();
    // The factory holds its own copies of the settings and the folder. It stores the keys and the
    // user code and writes the PDF before it builds the form, so all of them are in place when the
    // button is clicked.
    c_ = std::make_unique<web::test::TestClient>([config, pasta](web::Session& session, const web::QueryParams&) {
      TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
      s.config = config;
      s.mm.US_CODIGO = "7";
      WriteFile(session.CacheDir() / "ficha.pdf", "%PDF-1.4 ficha");
      auto f = std::make_unique<web::Form>("frmTeste");
      auto* b = f->Add<web::Button>("btnVer", "Ver");
      b->OnClick = [&session, pasta] {
        TUniFormImpressao frm(session.CacheFileUrl("ficha.pdf"));
        frm.PastaConversor = pasta;
        frm.ShowModal();
      };
      return f;
    });
    // Clicking earlier would send an empty id, since Id finds only controls already in the mirror.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnVer"); }));
    c_->Click("btnVer");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("UniURLFrame1"); }));
  }
  void TearDown() override {
    // The client goes first, so its session has ended before the environment changes.
    c_.reset();
    for (const char* v : {"ORV_FALSA_CHAVE", "ORV_FALSA_RESPOSTA", "ORV_FALSA_IMAGENS"}) ::unsetenv(v);
  }
  // Items of "Salvar Arquivo": 0 PDF, 1 DOC, 2 XLS, 3 TXT, 4 HTML.
  std::string Salva(const std::string& item) {
    // Downloads pile up over the whole session, so only a higher count proves a new one. Without
    // it, a second "download-ficha.txt" that never came would be mistaken for the first. An empty
    // result means nothing was sent.
    const size_t antes = Downloads().size();
    c_->Send(c_->Id("bntSave"), "item", item);
    EXPECT_TRUE(c_->WaitIdle());
    auto d = Downloads();
    return d.size() > antes ? d.back() : "";
  }
  std::vector<std::string> Downloads() {
    std::vector<std::string> out;
    for (const auto& op : c_->Ops())
      if (op.value("op", "") == "download") out.push_back(op.value("name", ""));
    return out;
  }
  // Counts the lines of the record in the tools' folder; a file that does not exist yet counts as
  // 0.
  int Conversoes() {
    std::ifstream in(ferramentas_ / "conversoes.txt");
    int n = 0;
    std::string l;
    while (std::getline(in, l)) ++n;
    return n;
  }
  fs::path Cache() { return c_->session().CacheDir(); }

  TempDir ferramentas_{"orv-visualizador"};
  std::unique_ptr<web::test::TestClient> c_;
};

TEST_F(Visualizador, DownloadsThePdfAndItsConversions) {
  EXPECT_EQ(c_->Prop("UniURLFrame1", "src").get<std::string>().substr(0, 1), "/");
  EXPECT_EQ(Salva("0"), "download.pdf");
  EXPECT_EQ(Salva("1"), "download-ficha.doc");
  EXPECT_EQ(ReadFile(Cache() / "ficha.doc"), "convertido DOC");
  EXPECT_EQ(Salva("2"), "download-ficha.xls");

  // The request: the keys in order, the session user's code.
  auto chamadas = Chamadas(ferramentas_.path());
  ASSERT_FALSE(chamadas.empty());
  // The whole text is compared in scrambled form, so key order matters. A plain json would sort
  // the keys and put ArqDestino before ArqOrigem.
  nlohmann::ordered_json p;
  p["ArqOrigem"] = (Cache() / "ficha.pdf").string();
  p["ArqDestino"] = (Cache() / "ficha.doc").string();
  p["Tipo"] = "DOC";
  // Fields without a value are still sent, as null; leaving them out would change the text.
  for (const char* k : {"ArqPFX", "SenhaPFX"}) p[k] = nullptr;
  p["Sistema"] = "ZAVWEB";
  p["Usuario"] = "7";
  for (const char* k : {"Protocolo", "Nomes", "ArqBrasao", "QRCODE"}) p[k] = nullptr;
  // Entry 0 is already the DOC request, so saving the PDF itself started no tool.
  EXPECT_EQ(chamadas[0][1], TclRep::CriptoHexConversor("[" + p.dump() + "]", kChaves.conversor));

  // The text is converted once while it is newer than the PDF.
  EXPECT_EQ(Salva("3"), "download-ficha.txt");
  EXPECT_EQ(Salva("3"), "download-ficha.txt");
  // One each for DOC, XLS and TXT; the second TXT reused the file.
  EXPECT_EQ(Conversoes(), 3);
  // Setting the PDF's time five seconds past the text's makes the text stale without waiting for
  // the clock, so the count goes to 4.
  fs::last_write_time(Cache() / "ficha.pdf", fs::last_write_time(Cache() / "ficha.txt") + std::chrono::seconds(5));
  EXPECT_EQ(Salva("3"), "download-ficha.txt");
  EXPECT_EQ(Conversoes(), 4);

  // HTML: alone, or zipped with its images.
  EXPECT_EQ(Salva("4"), "download-ficha.html");
  ::setenv("ORV_FALSA_IMAGENS", "1", 1);
  // The same item now yields a zip, because this conversion also leaves an image folder beside the
  // HTML.
  EXPECT_EQ(Salva("4"), "download-ficha.zip");
  ASSERT_TRUE(DescompactaArquivo(Cache() / "ficha.zip", ferramentas_ / "zip"));
  EXPECT_EQ(ReadFile(ferramentas_ / "zip" / "ficha.html"), "convertido HTML");
  EXPECT_EQ(ReadFile(ferramentas_ / "zip" / "ficha_images" / "img.png"), "png");
}

TEST_F(Visualizador, AFailedConversionShowsTheToolsAnswerAndSendsNothing) {
  ::setenv("ORV_FALSA_RESPOSTA", "Erro: documento inválido", 1);
  // DOC and TXT are both tried, as TXT also has the path that reuses an earlier file.
  for (const char* item : {"1", "3"}) {
    EXPECT_EQ(Salva(item), "") << item;
  }
  std::vector<std::string> mensagens;
  // A message box arrives as an ordinary "form" op. Its whole tree is dumped so that the text is
  // found whichever widget holds it.
  for (const auto& op : c_->Ops())
    if (op["op"] == "form" && op["w"]["p"].value("n", "") == "MessageBox") mensagens.push_back(op["w"].dump());
  ASSERT_EQ(mensagens.size(), 2u);
  EXPECT_NE(mensagens[0].find("Não foi possível converter o arquivo."), std::string::npos) << mensagens[0];
  // The search stops before the "á": the answer is read as Windows-1252, so the letter's two UTF-8
  // bytes come back as two other characters.
  EXPECT_NE(mensagens[0].find("Erro: documento inv"), std::string::npos) << mensagens[0];
  // A text left behind and newer than the PDF would be taken for a finished conversion at the next
  // save.
  EXPECT_FALSE(fs::exists(Cache() / "ficha.txt"));
}

}  // namespace
}  // namespace orv
