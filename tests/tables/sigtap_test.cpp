// The SIGTAP import driven through its form: the package zipped at run time from the reference files,
// uploaded, checked against its layouts and imported step by step, each step in a transaction of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "platform/base/charset.h"
#include "shell/u_arquivos.h"
#include "shell/u_sessao.h"
#include "tables/u_layouts_sigtap.h"
#include "tables/f_atualiza_sigtap.h"
#include "platform/web/form_manager.h"
#include "tables/u_arquivo_fixo.h"
#include "tests/tables/importacao.h"

namespace orv {
namespace {

using test::ClicaEConfirma;
using test::Envia;
using test::Executa;
using test::Formulario;
using test::Mensagens;
using test::SessaoImportacao;
using test::TempDir;
using test::TestDatabase;
using test::Valor;
using web::test::TestClient;
using namespace std::chrono_literals;

// Every row count of the tables the import writes, to see that a refused run changed nothing.
const char* const kTabelas[] = {"TU_GRUPO_PROCED", "TU_SUBGRUPO_PROCED", "TU_FORMA_ORGANIZACAO", "TU_MODALIDADE",
                                "TU_TIPO_REGISTRO", "TU_REGISTRO", "TU_CBO", "CID", "TU_SERVICO", "TU_SERV_CLASS",
                                "TU_HABILITACAO", "CLINICA", "TU_ATRIBUTO", "CADPROCED", "PROCEDIMENTO",
                                "PROCED_TABUNIF", "PM", "PTR", "PR", "PCBO", "PC", "PCS", "PSRV", "PH", "PCL", "PAT",
                                "PREG"};


// A line of a fixed-width file: each value at its 1-based position, the rest blank.
std::string LinhaSigtapTest(int largura, const std::vector<std::pair<int, std::string>>& campos) {
  // The positions are byte positions, so the value is converted to Windows-1252 first: an accented
  // letter such as "é" is two bytes in UTF-8 and would push the fields after it out of place. {3,
  // "GRUPO"} fills bytes 3 to 7. A value longer than its field runs over the next one, and one
  // that passes `largura` lengthens the line, so callers keep to the field widths.
  std::string s(largura, ' ');
  for (const auto& [inicio, valor] : campos) {
    std::string b = Utf8ToWin1252(valor);
    s.replace(inicio - 1, b.size(), b);
  }
  return s + "\r\n";
}

// One line of tb_procedimento.txt as raw text, before any conversion. Each default is already
// zero-padded to its field's width, so a test names only the fields it is about. Amounts are in
// cents ("000000000150" comes out as 1.50) and ages in months ("0240" comes out as 20). Designated
// initializers must follow the order of declaration here.
struct Procedimento {
  std::string codigo, nome, complexidade = "2", sexo = "I", maxima = "0001", dias = "0000", pontos = "0000",
                      idade_min = "0000", idade_max = "9999", sh = "000000000000", sa = "000000000000",
                      sp = "000000000000", financiamento = "06";
};

// The start positions follow from the field widths: the name takes 11 to 260, the four 4-digit
// fields and the two ages run from 263 to 282, and the three 12-digit amounts start at 283, 295
// and 307. The six digits at 331 end exactly at the width of 336; 321 to 330 stay blank.
std::string LinhaProcedimento(const Procedimento& p) {
  return LinhaSigtapTest(336, {{1, p.codigo},
                               {11, p.nome},
                               {261, p.complexidade},
                               {262, p.sexo},
                               {263, p.maxima},
                               {267, p.dias},
                               {271, p.pontos},
                               {275, p.idade_min},
                               {279, p.idade_max},
                               {283, p.sh},
                               {295, p.sa},
                               {307, p.sp},
                               {319, p.financiamento},
                               {331, "202512"}});
}

// Another tab of the session: its Salvar, and the completion of an upload to it (as the layout manager's
// "Substituir" does), write a row and run the session's save, as a register's does, and note whether
// the SIGTAP run in its own tab was over by then.
class TfrmOutraAba : public web::Form {
 public:
  TfrmOutraAba() : web::Form("frmOutraAba") {
    lblGravacoes = Add<web::Label>("lblGravacoes");
    Add<web::Button>("btnSalvarOutra", "Salvar")->OnClick = [this] { Grava(); };
    uplOutra = Add<web::FileUpload>("uplOutra");
    // The file name and path are ignored, so a test can fire this completion without any real file
    // behind it. Both ways in share Grava, and so leave the same kind of note.
    uplOutra->OnCompleted = [this](const std::string&, const std::filesystem::path&) { Grava(); };
  }
  web::Label* lblGravacoes;
  web::FileUpload* uplOutra;

 private:
  // Leaves its result in lblGravacoes as "depois:0" or "durante:0": whether the run was over when
  // the handler began, then what GravaDados returned. Tests wait for the label to be non-empty as
  // the sign that the save has run.
  void Grava() {
    Tdm& d = dm();
    // Read before the insert and the save, so that the note tells the state at the handler's
    // start. A finished run relabels its cancel button "&Sair", which is what serves as the end
    // mark here.
    const bool depois = frmAtualiza_SIGTAP().btnCancelar->Caption() == "&Sair";
    d.ExecutaSQLComExcecao("INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('ABA" + std::to_string(++gravacoes_) +
                           "', 'OUTRA ABA')");
    const int falhas = d.GravaDados({});
    const std::string nota = (depois ? "depois:" : "durante:") + std::to_string(falhas);
    // Notes are appended with a blank between them, so a save that ran twice would show as
    // "depois:0 depois:0" and fail a comparison with a single note.
    lblGravacoes->SetCaption(lblGravacoes->Caption().empty() ? nota : lblGravacoes->Caption() + " " + nota);
  }
  // Counts per form, hence per session: the first save of a new session writes key ABA1 again.
  // Rows of earlier sessions have to be deleted before that.
  int gravacoes_ = 0;
};

// The main page as the program's: the forms open as tabs of its page control.
class TfrmAbas : public web::Form {
 public:
  TfrmAbas() : web::Form("frmAbas") {
    pgcFrame = Add<web::PageControl>("pgcFrame");
    pgcFrame->AddPage("tsFrame", "")->SetTabVisible(false);
    pgcFrame->SetVisible(false);
    // The manager is given the page control, so this comes after pgcFrame is created. Being a
    // member, it is destroyed before the Form base of this class.
    Abas = std::make_unique<web::TFormManager>(this, pgcFrame);
  }
  web::PageControl* pgcFrame;
  std::unique_ptr<web::TFormManager> Abas;
};

// Fixture whose two databases and package folder live for the whole suite, while each client
// session is local to a test. Rows therefore carry over from one test to the next: a test that
// depends on a table's contents deletes or seeds them itself, and must not count on another test
// having run before it.
class SIGTAP : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    banco_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    pacotes_ = new TempDir("orv-sigtap");
    // Zipping the reference files once here spares each test the work. Without the reference
    // folder no package is made, and SetUp then skips the tests, so none of them looks for the
    // missing zip.
    if (auto f = test::FixturesDir()) {
      std::vector<std::filesystem::path> arquivos;
      for (const auto& e : std::filesystem::directory_iterator(*f / "sigtap/202512")) arquivos.push_back(e.path());
      CompactaArquivos(arquivos, *pacotes_ / "TabelaUnificada_202512.zip");
    }
  }
  static void TearDownTestSuite() {
    delete banco_;
    delete log_;
    delete pacotes_;
  }
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, which is why the tests and helpers
    // dereference `fixtures_` without checking it.
    fixtures_ = test::FixturesDir();
    if (!fixtures_) GTEST_SKIP() << "sem a pasta de arquivos de referência";
  }
  std::unique_ptr<TestClient> Abre() {
    // Opens a new session with the import form as its main form, on the suite's shared databases.
    // Messages, check boxes and the uploaded package start afresh, whereas table contents are what
    // earlier runs left.
    auto c = std::make_unique<TestClient>(SessaoImportacao<TfrmAtualiza_SIGTAP>(*banco_, *log_, 1));
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnOk"); }));
    return c;
  }
  static TfrmAtualiza_SIGTAP& Form(TestClient& c) { return Formulario<TfrmAtualiza_SIGTAP>(c); }
  std::filesystem::path Pacote2025() const { return *pacotes_ / "TabelaUnificada_202512.zip"; }
  std::filesystem::path Pacote2021() const { return *fixtures_ / "sigtap/202103/TabelaUnificada_202103_v2103031426.zip"; }
  // Checks exactly the boxes whose check box names `marcados` holds.
  static void Marca(TestClient& c, const std::set<std::string>& marcados) {
    // Sets each box one way or the other, so boxes checked by default are cleared unless named. A
    // name that matches no box is silently ignored.
    c.Run([&] {
      for (web::CheckBox* cb : Form(c).cbPassos) cb->SetChecked(marcados.count(cb->Name()) > 0);
    });
  }
  // Check box names of the whole step list, minus `menos`. Taking them from PassosSIGTAP() means a
  // step added there joins these runs without a change here.
  static std::set<std::string> Todos(std::set<std::string> menos = {}) {
    std::set<std::string> out;
    for (const PassoSIGTAP& p : PassosSIGTAP())
      if (!menos.count(p.CheckBox)) out.insert(p.CheckBox);
    return out;
  }
  static std::set<std::string> Relacoes(std::set<std::string> menos = {}) {
    std::set<std::string> out;
    for (const PassoSIGTAP& p : PassosSIGTAP())
      if (p.Tipo == TTipoPasso::Relacao && !menos.count(p.CheckBox)) out.insert(p.CheckBox);
    return out;
  }
  // Starts the run and waits for its closing message (a whole package takes a while on a loaded machine).
  // An error no handler took ends up as a notice.
  static std::string Aviso(TestClient& c) {
    for (const auto& op : c.Ops())
      if (op["op"] == "notice") return op.value("text", "");
    return "";
  }
  static std::string Roda(TestClient& c) {
    // The message list keeps growing over the session, so the closing message is recognised by the
    // count having risen, not by the list being non-empty.
    size_t antes = Mensagens(c).size();
    EXPECT_TRUE(ClicaEConfirmaSemEsperar(c));
    // Waiting for a notice as well makes an unhandled error end the wait at once instead of after
    // 900 seconds; the check of Aviso below then reports its text.
    EXPECT_TRUE(c.WaitFor([&] { return Mensagens(c).size() > antes || !Aviso(c).empty(); }, 900s));
    EXPECT_TRUE(c.WaitIdle());
    EXPECT_EQ(Aviso(c), "");
    auto m = Mensagens(c);
    // An empty result means the run gave no new message. The failed expectations above do not stop
    // the test, so callers comparing the returned text fail as well.
    return m.size() > antes ? m.back() : "";
  }
  // Answers the confirmation and returns while the run is still going, which lets a test act in
  // the middle of it. False means the confirmation never appeared, and the run was not started.
  static bool ClicaEConfirmaSemEsperar(TestClient& c) {
    c.Click("btnOk");
    if (!c.WaitFor([&] { return c.Has("btnSim"); })) return false;
    c.Click("btnSim");
    return true;
  }
  // A package of the given files (name, content) with the layouts of 2025-12 beside them, and tb_grupo.txt.
  std::filesystem::path Pacote(const std::map<std::string, std::string>& arquivos) {
    // The counter is static, so it goes on across tests and each package gets a folder of its own:
    // p1, p2 and so on inside the suite's temporary folder.
    static int n = 0;
    std::filesystem::path pasta = pacotes_->path() / ("p" + std::to_string(++n));
    std::filesystem::create_directories(pasta);
    std::vector<std::filesystem::path> lista;
    std::map<std::string, std::string> todos = arquivos;
    // emplace leaves an existing entry alone, so a test that passes its own tb_grupo.txt keeps it;
    // otherwise one valid group line is supplied.
    todos.emplace("tb_grupo.txt", LinhaSigtapTest(108, {{1, "01"}, {3, "GRUPO"}}));
    for (const auto& [nome, conteudo] : todos) {
      test::WriteFile(pasta / nome, conteudo);
      lista.push_back(pasta / nome);
      // The layout is the real one of 2025-12, so the widths given to LinhaSigtapTest must match
      // it. copy_file without an overwrite option throws if the target exists, so no two files of
      // a package may share a layout name.
      std::filesystem::copy_file(*fixtures_ / "sigtap/202512" / NomeLayout(nome), pasta / NomeLayout(nome));
      lista.push_back(pasta / NomeLayout(nome));
    }
    CompactaArquivos(lista, pasta.string() + ".zip");
    return pasta.string() + ".zip";
  }
  // Imports `pacote` with the boxes `marcados`; the closing message.
  std::string Importa(const std::filesystem::path& pacote, const std::set<std::string>& marcados) {
    // The session lasts only for this call: afterwards the outcome can be read from the database
    // and the returned message, but not from the form. Tests that look at boxes or labels open
    // their own client instead.
    auto c = Abre();
    Envia<TfrmAtualiza_SIGTAP>(*c, pacote, "pacote.zip");
    Marca(*c, marcados);
    return Roda(*c);
  }
  // Compares by row counts alone, so it shows rows added or removed; a value changed in place
  // leaves the result the same and needs a query of its own.
  static std::map<std::string, std::string> Contagens() {
    std::map<std::string, std::string> out;
    for (const char* t : kTabelas) out[t] = Valor(*banco_, std::string("SELECT COUNT(*) FROM ") + t);
    return out;
  }

  static TestDatabase* banco_;
  static TestDatabase* log_;
  static TempDir* pacotes_;
  std::optional<std::filesystem::path> fixtures_;
};
TestDatabase* SIGTAP::banco_ = nullptr;
TestDatabase* SIGTAP::log_ = nullptr;
TempDir* SIGTAP::pacotes_ = nullptr;

// Three refusals: nothing uploaded, a package without a file that a checked step needs, and a
// package whose layout has another field width. Each must give exactly one message, leave btnOk
// enabled for another try and leave the row counts as they were.
TEST_F(SIGTAP, APackageThatDoesNotFitIsRefusedBeforeAnyTableChanges) {
  struct Caso {
    const char* nome;
    bool pacote2021;
    std::set<std::string> marcados;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"sem upload", false, Todos(), "Arquivos não encontrados no diretório informado!"},
      {"202512 com CBO", false, Todos(),
       "Arquivo rl_procedimento_ocupacao.txt não encontrado no pacote. Nenhuma tabela foi alterada."},
      {"202103 com procedimentos", true, Todos(),
       "Layout de tb_procedimento.txt diferente do esperado: VL_SH com 10 posições, esperado 12. Nenhuma tabela foi "
       "alterada."},
  };
  // Taken once for all the cases: since a refused run must change nothing, the same counts have to
  // hold after each of them.
  const auto antes = Contagens();
  for (const Caso& cs : casos) {
    auto c = Abre();
    if (std::string_view(cs.nome) != "sem upload")
      Envia<TfrmAtualiza_SIGTAP>(*c, cs.pacote2021 ? Pacote2021() : Pacote2025(), "pacote.zip");
    Marca(*c, cs.marcados);
    ASSERT_TRUE(ClicaEConfirma(*c, "btnOk")) << cs.nome;
    // The comparison with the whole list is possible because each case has a new session, whose
    // list holds only this run's message.
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{cs.mensagem}) << cs.nome;
    EXPECT_EQ(c->Prop("btnOk", "disabled"), nullptr) << cs.nome;
    EXPECT_EQ(Contagens(), antes) << cs.nome;
  }
}

TEST_F(SIGTAP, EachUploadIsUnpackedIntoAnEmptiedFolderOfItsOwn) {
  TempDir dir;
  test::WriteFile(dir / "tb_grupo.txt", "01GRUPO\r\n");
  test::WriteFile(dir / "tb_extra.txt", "X\r\n");
  // The upper-case extension is deliberate: A.ZIP must be recognised as an archive just as b.zip
  // is. Only A.ZIP carries tb_extra.txt, which tells the two unpacked folders apart.
  CompactaArquivos({dir / "tb_grupo.txt", dir / "tb_extra.txt"}, dir / "A.ZIP");
  CompactaArquivos({dir / "tb_grupo.txt"}, dir / "b.zip");
  auto c = Abre();
  Envia<TfrmAtualiza_SIGTAP>(*c, dir / "A.ZIP", "A.ZIP");
  std::filesystem::path primeira = Form(*c).CaminhoArquivo();
  ASSERT_FALSE(primeira.empty());
  EXPECT_TRUE(std::filesystem::exists(primeira / "tb_extra.txt"));
  // The box shows the file's own name; the server's folder stays on the server. The text reaches the client
  // after the handler returns.
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("edCaminho") == "A.ZIP"; })) << c->Text("edCaminho");
  Envia<TfrmAtualiza_SIGTAP>(*c, dir / "b.zip", "b.zip");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("edCaminho") == "b.zip"; })) << c->Text("edCaminho");
  std::filesystem::path segunda = Form(*c).CaminhoArquivo();
  // The second upload gets another folder, and the absence of tb_extra.txt below shows that
  // nothing of the first package is carried into it. A leftover file could otherwise be imported
  // as if it belonged to the new package.
  EXPECT_NE(segunda, primeira);
  EXPECT_TRUE(std::filesystem::exists(segunda / "tb_grupo.txt"));
  EXPECT_FALSE(std::filesystem::exists(segunda / "tb_extra.txt"));
  // Any other extension is stored and not unpacked.
  Envia<TfrmAtualiza_SIGTAP>(*c, dir / "tb_extra.txt", "tb_extra.txt");
  // A plain file leaves the form pointing at the last unpacked package, so it neither replaces nor
  // clears what is ready for import.
  EXPECT_EQ(Form(*c).CaminhoArquivo(), segunda);
}

TEST_F(SIGTAP, AnUploadOverTheUnpackLimitSaysSoAndKeepsNothing) {
  TempDir dir;
  // Three megabytes of one repeated character compress to a very small zip, so it is the unpacked
  // size, 3145728 bytes against a limit of 1048576, that triggers the refusal and not the size of
  // the upload.
  test::WriteFile(dir / "tb_grupo.txt", std::string(3 * 1048576, '0'));
  CompactaArquivos({dir / "tb_grupo.txt"}, dir / "grande.zip");
  auto c = Abre();
  c->Run([] { SessaoAtual().config.descompactado_maximo = 1048576; });
  Envia<TfrmAtualiza_SIGTAP>(*c, dir / "grande.zip", "grande.zip");
  EXPECT_TRUE(c->WaitFor([&] {
    return Mensagens(*c) ==
           std::vector<std::string>{"O arquivo compactado passa de 1 MB descompactado; nada foi extraído."};
  })) << (Mensagens(*c).empty() ? "" : Mensagens(*c).back());
  // With the path still empty the form is in the same state as before any upload, and the box must
  // not show a name for a package that was not kept.
  EXPECT_TRUE(Form(*c).CaminhoArquivo().empty());
  EXPECT_EQ(c->Text("edCaminho"), "");
  // The upload's own folder is left empty.
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir())) {
    if (e.is_directory() && e.path().filename().string().rfind("sigtap_", 0) == 0) {
      EXPECT_TRUE(std::filesystem::is_empty(e.path())) << e.path();
    }
  }
}

TEST_F(SIGTAP, PresetsCheckTheirGroupsOfBoxes) {
  auto c = Abre();
  EXPECT_EQ(c->Prop("cbCad_TUSS", "checked"), false) << "TUSS starts unchecked";
  struct Caso {
    int item;
    bool cadastros, relacoes, tuss;
  };
  // The order makes each choice change something: item 5 comes first because TUSS starts
  // unchecked, then all, none, all but TUSS, registers only and relations only. Items 3 and 4 are
  // opposites, so going from one to the other must both check and clear boxes.
  const Caso casos[] = {{5, false, false, true}, {0, true, true, true},  {1, false, false, false},
                        {2, true, true, false},  {3, true, false, false}, {4, false, true, false}};
  for (const Caso& cs : casos) {
    c->Change("cbOpcao", Form(*c).cbOpcao->Items()[cs.item]);
    ASSERT_TRUE(c->WaitIdle());
    for (const PassoSIGTAP& p : PassosSIGTAP()) {
      // A step belongs to exactly one of three groups; whatever is neither TUSS nor Relacao counts
      // as a register.
      bool esperado = p.Tipo == TTipoPasso::TUSS ? cs.tuss : p.Tipo == TTipoPasso::Relacao ? cs.relacoes : cs.cadastros;
      // Comparing with true first turns a property that was never sent into false, so an unset box
      // and an unchecked one are treated alike.
      EXPECT_EQ(c->Prop(p.CheckBox, "checked") == true, esperado) << cs.item << " " << p.CheckBox;
    }
  }
}

TEST_F(SIGTAP, RelationStepsOf202512) {
  const std::map<std::string, std::string> esperado = {{"PM", "7938"},   {"PTR", "7439"},  {"PC", "81391"},
                                                       {"PCS", "362"},   {"PSRV", "4083"}, {"PH", "10499"},
                                                       {"PCL", "4147"},  {"PAT", "10142"}, {"PREG", "3305"}};
  // The second round imports over the rows of the first. Equal counts show that a step replaces
  // the contents of its table and does not add to them.
  for (int vez = 0; vez < 2; ++vez) {
    auto c = Abre();
    Envia<TfrmAtualiza_SIGTAP>(*c, Pacote2025(), "pacote.zip");
    // The occupation step is left out because the 2025-12 package has no
    // rl_procedimento_ocupacao.txt, and with its box checked the whole run would be refused.
    Marca(*c, Relacoes({"cbProced_CBO"}));
    std::string fim = Roda(*c);
    // Only the start is compared: when the database refuses lines, the success message goes on
    // with a list of them per step.
    EXPECT_EQ(fim.rfind("Atualização Realizada com Sucesso!", 0), 0u) << fim;
    for (const auto& [tabela, linhas] : esperado)
      EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM " + tabela), linhas) << tabela << " " << vez;
    // Codes as the relation tables store them: CIDs with the point.
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PC WHERE CD_CID NOT LIKE '___.%'"), "0");
    EXPECT_NE(Valor(*banco_, "SELECT COUNT(*) FROM PR"), "0");
    EXPECT_EQ(c->Text("btnCancelar"), "&Sair");
    // A step that succeeded has its box cleared, so what stays checked is what has not been done.
    for (const PassoSIGTAP& p : PassosSIGTAP()) {
      if (p.Tipo == TTipoPasso::Relacao && std::string_view(p.CheckBox) != "cbProced_CBO") {
        EXPECT_EQ(c->Prop(p.CheckBox, "checked"), false) << p.CheckBox;
      }
    }
  }
}

TEST_F(SIGTAP, ACancelDuringTheRunSkipsTheStepsAfterIt) {
  auto c = Abre();
  Envia<TfrmAtualiza_SIGTAP>(*c, Pacote2025(), "pacote.zip");
  Marca(*c, Relacoes({"cbProced_CBO"}));
  size_t antes = Mensagens(*c).size();
  ASSERT_TRUE(ClicaEConfirmaSemEsperar(*c));
  // Cancelled once the first step is done: the run serves the click at its next refresh.
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("pnProced_Modalidade") == "Ok"; }, 300s));
  c->Click("btnCancelar");
  // Two new messages are expected: the answer to the cancel itself, then the closing message that
  // lists the steps not run.
  ASSERT_TRUE(c->WaitFor([&] { return Mensagens(*c).size() >= antes + 2; }, 300s));
  ASSERT_TRUE(c->WaitIdle());
  auto m = Mensagens(*c);
  EXPECT_EQ(m[antes], "Processo cancelado pelo usuário!");
  EXPECT_EQ(m.back().rfind("Processo cancelado pelo usuário!<br>Etapas não executadas:", 0), 0u) << m.back();
  // The run's end relabels the button as any finished run does.
  EXPECT_EQ(c->Text("btnCancelar"), "&Sair");
  EXPECT_EQ(c->Prop("cbProced_Modalidade", "checked"), false);
  EXPECT_EQ(c->Prop("cbProced_Regra", "checked"), true);
  for (const PassoSIGTAP& p : PassosSIGTAP()) {
    if (p.Tipo != TTipoPasso::Relacao || std::string_view(p.CheckBox) == "cbProced_CBO") continue;
    // The status panel shares the check box's name apart from the prefix: "cbProced_CID" gives
    // "pnProced_CID".
    std::string sufixo = std::string(p.CheckBox).substr(2);
    // How many steps finish before the cancel is served depends on timing, so the expected state
    // is derived from each panel. A step marked "Ok" must be unchecked and absent from the list;
    // any other must be still checked and listed.
    bool feito = c->Text("pn" + sufixo) == "Ok";
    EXPECT_EQ(c->Prop(p.CheckBox, "checked") == true, !feito) << p.CheckBox;
    EXPECT_EQ(m.back().find(p.Titulo) == std::string::npos, feito) << p.Titulo;
  }
  // The next click closes the form.
  c->Click("btnCancelar");
  ASSERT_TRUE(c->WaitIdle());
}

// Mid step, another tab's Salvar waits until the run is over (it would commit or join the step's
// transaction), while the form's own cancel is served at once.
TEST_F(SIGTAP, AnotherTabsSaveSentMidStepRunsAfterTheRunAndTheCancelIsServed) {
  // A session whose main page holds the SIGTAP form and another register as tabs, the package uploaded.
  auto abre = [&] {
    // The other tab numbers its rows from ABA1 in each new session, so rows of an earlier block
    // would clash with this one's or be counted as its own.
    Executa(*banco_, {"DELETE FROM TABELAS WHERE CD_TABELA STARTING WITH 'ABA'"});
    auto c = std::make_unique<TestClient>(SessaoImportacao<TfrmAbas>(*banco_, *log_, 1));
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("pgcFrame"); }));
    c->Run([&] {
      auto& abas = dynamic_cast<TfrmAbas&>(*c->session().MainForm());
      abas.Abas->ShowForm(&frmAtualiza_SIGTAP(), "SIGTAP");
      abas.Abas->ShowForm(&c->session().Single<TfrmOutraAba>(), "Outra aba");
    });
    // Both tabs must have reached the client before the tests click in either of them.
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnOk") && c->Has("btnSalvarOutra"); }));
    c->Run([&] {
      // Hands the package straight to the completion handler, without going through the client's
      // upload. The handler gets a copy inside the session's cache folder, so the package shared
      // by the suite stays in place whatever becomes of that file.
      std::filesystem::path destino = c->session().CacheDir() / "pacote.zip";
      std::filesystem::copy_file(Pacote2025(), destino, std::filesystem::copy_options::overwrite_existing);
      frmAtualiza_SIGTAP().uplAnexoCompleted("pacote.zip", destino);
    });
    return c;
  };
  auto marca = [&](TestClient& c, const std::set<std::string>& marcados) {
    c.Run([&] {
      for (web::CheckBox* cb : frmAtualiza_SIGTAP().cbPassos) cb->SetChecked(marcados.count(cb->Name()) > 0);
    });
  };
  // The result of the search is dereferenced unchecked, so `caixa` must be the check box name of
  // an existing step.
  auto passo = [](const char* caixa) {
    return *std::find_if(PassosSIGTAP().begin(), PassosSIGTAP().end(),
                         [&](const PassoSIGTAP& p) { return std::string_view(p.CheckBox) == caixa; });
  };
  const std::string cid = passo("cbProced_CID").Titulo;
  const char* const kLinhasPC = "81391";
  // Starts the run holding a lock on a row of PC, which the CID step empties first: the run cannot end
  // before the lock goes. Once the CID step shows, `cliques` are sent, then the lock goes.
  auto roda = [&](TestClient& c, const std::vector<std::string>& cliques, const std::function<void()>& durante = {}) {
    // The row must exist for the lock to hold something. This pair is also in the package, so the
    // step writes it back and the final count is the package's own.
    Executa(*banco_, {"UPDATE OR INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0201010046', 'C21.1') "
                      "MATCHING (CD_PROCED, CD_CID)"});
    auto att = banco_->Open();
    auto tx = att->Start();
    // Setting the column to its own value changes no data, but the uncommitted update keeps other
    // transactions from deleting the row. It must come before the run starts; otherwise the CID
    // step could be over before the lock is taken.
    att->Execute(*tx, "UPDATE PC SET CD_CID = CD_CID WHERE CD_PROCED = '0201010046' AND CD_CID = 'C21.1'");
    ASSERT_TRUE(ClicaEConfirmaSemEsperar(c));
    // lbTabela shows the title of the step being run, so from here on the import is inside the CID
    // step and blocked by the row above.
    ASSERT_TRUE(c.WaitFor([&] { return c.Text("lbTabela") == cid; }, 300s));
    if (durante) durante();
    for (const std::string& b : cliques) c.Click(b);
    // Gives the clicks time to reach the server while the step is still blocked. Rolling back at
    // once could let the step finish first, and the test would no longer exercise a click in mid
    // step.
    std::this_thread::sleep_for(300ms);
    tx->Rollback();
  };
  {
    SCOPED_TRACE("save mid step");
    auto c = abre();
    // The modality step runs before the CID step and has already finished when the other tab's
    // save arrives; the PM count below shows that its rows are still there afterwards.
    marca(*c, {"cbProced_Modalidade", "cbProced_CID"});
    const size_t antes = Mensagens(*c).size();
    roda(*c, {"btnSalvarOutra"});
    ASSERT_TRUE(c->WaitFor([&] { return !c->Text("lblGravacoes").empty(); }, 900s));
    ASSERT_TRUE(c->WaitIdle());
    auto m = Mensagens(*c);
    ASSERT_GT(m.size(), antes);
    // The first new message is the run's own ending, with no list of refused lines after it.
    EXPECT_EQ(m[antes], "Atualização Realizada com Sucesso!");
    EXPECT_EQ(c->Text("lblGravacoes"), "depois:0") << "the other tab's save ran after the run, and saved";
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PM"), "7938");
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PC"), kLinhasPC);
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PC WHERE CD_PROCED = '0201010046' AND CD_CID = 'C21.1'"), "1")
        << "the row held is one the step writes back";
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM TABELAS WHERE CD_TABELA = 'ABA1'"), "1");
  }
  {
    // The server posts an upload's completion for its control, between the session's events.
    SCOPED_TRACE("another tab's upload completed mid step");
    auto c = abre();
    marca(*c, {"cbProced_CID"});
    const size_t antes = Mensagens(*c).size();
    roda(*c, {}, [&] {
      const std::string id = c->Id("uplOutra");
      // The event is posted under the upload control's id, which ties it to the other tab and not
      // to the SIGTAP form. The control is looked up again when the event runs, and nothing
      // happens if it no longer exists by then.
      ASSERT_TRUE(c->session().Post(
          [&c, id] {
            auto* up = dynamic_cast<web::FileUpload*>(c->session().FindControl(id));
            if (up && up->OnCompleted) up->OnCompleted("layout.xml", c->session().CacheDir() / "layout.xml");
          },
          id));
    });
    ASSERT_TRUE(c->WaitFor([&] { return !c->Text("lblGravacoes").empty(); }, 900s));
    ASSERT_TRUE(c->WaitIdle());
    auto m = Mensagens(*c);
    ASSERT_GT(m.size(), antes);
    EXPECT_EQ(m[antes], "Atualização Realizada com Sucesso!");
    EXPECT_EQ(c->Text("lblGravacoes"), "depois:0") << "the upload's save ran after the run, and saved";
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PC"), kLinhasPC);
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM TABELAS WHERE CD_TABELA = 'ABA1'"), "1");
  }
  {
    SCOPED_TRACE("save and cancel mid step");
    auto c = abre();
    marca(*c, {"cbProced_CID", "cbProced_Regra"});
    const size_t antes = Mensagens(*c).size();
    // The cancel, sent after the save, is served first: inside the step.
    roda(*c, {"btnSalvarOutra", "btnCancelar"});
    ASSERT_TRUE(c->WaitFor([&] { return !c->Text("lblGravacoes").empty(); }, 900s));
    EXPECT_EQ(c->Text("lblGravacoes"), "depois:0");
    ASSERT_TRUE(c->WaitIdle());
    auto m = Mensagens(*c);
    // Requires two new messages, because both m[antes] and m[antes + 1] are read below.
    ASSERT_GT(m.size(), antes + 1);
    EXPECT_EQ(m[antes], "Processo cancelado pelo usuário!");
    EXPECT_EQ(m[antes + 1].rfind("Processo cancelado pelo usuário!<br>Etapas não executadas:", 0), 0u) << m[antes + 1];
    EXPECT_NE(m[antes + 1].find(passo("cbProced_Regra").Titulo), std::string::npos) << m[antes + 1];
    // The step that was running finished whole; the next was not run.
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PC"), kLinhasPC);
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM TABELAS WHERE CD_TABELA = 'ABA1'"), "1");
  }
}

TEST_F(SIGTAP, WholePackageOf202512TwiceKeepsContentsAndNumbers) {
  // Clears the procedures other tests leave behind: old rows would raise the exact counts below,
  // which come from the package alone.
  Executa(*banco_, {"DELETE FROM PROCEDIMENTO", "DELETE FROM PROCED_TABUNIF", "DELETE FROM CADPROCED"});
  const std::map<std::string, std::string> esperado = {
      {"TU_GRUPO_PROCED", "9"},   {"TU_SUBGRUPO_PROCED", "67"}, {"TU_FORMA_ORGANIZACAO", "414"},
      {"TU_MODALIDADE", "4"},     {"TU_TIPO_REGISTRO", "10"},   {"TU_REGISTRO", "14"},
      {"TU_CBO", "2718"},         {"CID", "14242"},             {"TU_SERVICO", "73"},
      {"TU_SERV_CLASS", "432"},   {"TU_HABILITACAO", "339"},    {"CLINICA", "41"},
      {"TU_ATRIBUTO", "48"},      {"CADPROCED", "4957"},        {"PROCED_TABUNIF", "4957"},
      {"PM", "7938"},             {"PTR", "7439"},              {"PC", "81391"},
      {"PCS", "362"},             {"PSRV", "4083"},             {"PH", "10499"},
      {"PCL", "4147"},            {"PAT", "10142"},             {"PREG", "3305"}};
  // Each query is ordered by its key, so two runs can be compared row by row. ID_PROCED is among
  // the columns, which makes a procedure that got a new number in the second run show as a
  // difference.
  const char* const conteudos[] = {
      "SELECT * FROM TU_GRUPO_PROCED ORDER BY 1", "SELECT * FROM TU_CBO ORDER BY 1", "SELECT * FROM CID ORDER BY 1",
      "SELECT * FROM TU_SERV_CLASS ORDER BY 1, 2", "SELECT * FROM CLINICA ORDER BY 1",
      "SELECT * FROM CADPROCED ORDER BY CD_PROCED", "SELECT * FROM PROCEDIMENTO ORDER BY ID_PROCED",
      "SELECT * FROM PROCED_TABUNIF ORDER BY ID_PROCED", "SELECT * FROM PR ORDER BY 1, 2"};
  std::vector<std::vector<std::vector<std::string>>> primeira;
  for (int vez = 0; vez < 2; ++vez) {
    std::string fim = Importa(Pacote2025(), Todos({"cbProced_CBO"}));
    // The message is compared whole, so a single line refused by the database would fail here.
    ASSERT_EQ(fim, "Atualização Realizada com Sucesso!") << vez;
    for (const auto& [tabela, linhas] : esperado)
      EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM " + tabela), linhas) << tabela << " " << vez;
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PROCEDIMENTO WHERE CD_TABELA = 'UNIFICADA'"), "4957");
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PROCEDIMENTO WHERE CD_TABELA = 'TUSS'"), "5766");
    // One real procedure traced through the conversion: VALOR is the sum of the three amounts,
    // 123.70 + 0.00 + 76.86 = 200.56. VLR_TOTH adds SH and SP, also 200.56, and VLR_TOTA holds SA
    // alone, 0.00.
    EXPECT_EQ(test::Linhas(*banco_,
                           "SELECT VLR_SH, VLR_SA, VLR_SP, VALOR, VLR_TOTH, VLR_TOTA, IDADE_MIN, IDADE_MAX, "
                           "VALIDA_IDADE, SEXO, COMPLEXIDADE, TP_FINANCIAMENTO FROM CADPROCED "
                           "WHERE CD_PROCED = '0201010038'"),
              (std::vector<std::vector<std::string>>{{"123.70", "0.00", "76.86", "200.56", "200.56", "0.00", "0", "130",
                                                      "S", "A", "MEDIA", "MEDIA E ALTA COMPLEXIDADE (MAC)"}}));
    EXPECT_EQ(test::Linhas(*banco_,
                           "SELECT U.PTOS_ATO, U.QTDE_MAXIMA, U.DIAS_PERMANENCIA, U.CD_GRUPO_PROCED, "
                           "U.CD_SUBGRUPO_PROCED, U.CD_FORMA_ORGANIZACAO, U.DESCRICAO FROM PROCED_TABUNIF U "
                           "JOIN PROCEDIMENTO P ON P.ID_PROCED = U.ID_PROCED WHERE P.CD_PROCED = '0201010038' "
                           "AND P.CD_TABELA = 'UNIFICADA'"),
              (std::vector<std::vector<std::string>>{
                  {"88.0000", "1", "2", "02", "01", "01", "BIOPSIA CIRURGICA DE TIREOIDE"}}));
    // New numbers come from the key counter: it stands at the highest one given.
    EXPECT_EQ(Valor(*banco_, "SELECT ID FROM PK WHERE TABELA = 'PROCEDIMENTO'"),
              Valor(*banco_, "SELECT MAX(ID_PROCED) FROM PROCEDIMENTO"));
    std::vector<std::vector<std::vector<std::string>>> agora;
    for (const char* sql : conteudos) agora.push_back(test::Linhas(*banco_, sql));
    if (vez == 0) {
      primeira = agora;
    } else {
      // The rows are compared inside EXPECT_TRUE, so a failure prints the query and not thousands
      // of rows from both sides.
      for (size_t k = 0; k < agora.size(); ++k) EXPECT_TRUE(agora[k] == primeira[k]) << conteudos[k];
    }
  }
}

TEST_F(SIGTAP, AStepThatFailsRollsBackWholeAndStopsTheRun) {
  // A package whose procedure file holds a value that is no number on its third line.
  std::string procedimentos = test::ReadFile(*fixtures_ / "sigtap/202512/tb_procedimento.txt");
  size_t terceira = 0;
  // Each pass moves to just after the next line break, so two passes leave the offset at the first
  // byte of the third line.
  for (int i = 0; i < 2; ++i) terceira = procedimentos.find('\n', terceira) + 1;
  // Offset 282 is position 283, the first of the three amounts. The replacement is also 12
  // characters long, so the line keeps its width and only the letter X makes the number
  // unreadable.
  procedimentos.replace(terceira + 282, 12, "00000001X370");
  std::map<std::string, std::string> arquivos = {{"tb_procedimento.txt", procedimentos}};
  // These files feed one step before the failing one and one after it, so the test can tell a step
  // that was kept from one that was never reached.
  for (const char* f : {"rl_procedimento_modalidade.txt", "tb_modalidade.txt"})
    arquivos[f] = test::ReadFile(*fixtures_ / "sigtap/202512" / f);
  auto pacote = Pacote(arquivos);
  // An old active procedure is seeded that the step would rename or deactivate. If it is still
  // 'ANTIGO' and 'S' afterwards, the step's updates were rolled back along with its inserts.
  Executa(*banco_, {"DELETE FROM PM", "DELETE FROM CADPROCED", "DELETE FROM PROCEDIMENTO",
                    "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, ESPECIAL) VALUES ('0101010010', 'ANTIGO', 'S', NULL)",
                    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, ATIVO) VALUES (1, 'UNIFICADA', "
                    "'0101010010', 'S')"});
  const auto antes = Contagens();
  auto c = Abre();
  Envia<TfrmAtualiza_SIGTAP>(*c, pacote, "pacote.zip");
  Marca(*c, {"cbCad_Grupos", "cbCad_Modalidades", "cbCad_Procedimentos", "cbProced_Modalidade"});
  std::string fim = Roda(*c);
  EXPECT_NE(fim.find("Cadastro de Procedimentos"), std::string::npos) << fim;
  EXPECT_NE(fim.find("tb_procedimento.txt, linha 3"), std::string::npos) << fim;
  // The steps before it stay; the step took back its preparing statements too; the later ones did not run.
  EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM TU_MODALIDADE"), "4");
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_PROCED, NOME, ATIVO, ESPECIAL FROM CADPROCED"),
            (std::vector<std::vector<std::string>>{{"0101010010", "ANTIGO", "S", ""}}));
  EXPECT_EQ(Valor(*banco_, "SELECT ATIVO FROM PROCEDIMENTO WHERE ID_PROCED = 1"), "S");
  EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PM"), "0");
  EXPECT_EQ(Contagens()["PROCED_TABUNIF"], antes.at("PROCED_TABUNIF"));
  // Only the finished step loses its check mark. The failed one and the one after it stay checked,
  // ready to be run again.
  EXPECT_EQ(c->Prop("cbCad_Modalidades", "checked"), false);
  EXPECT_EQ(c->Prop("cbCad_Procedimentos", "checked"), true);
  EXPECT_EQ(c->Prop("cbProced_Modalidade", "checked"), true);
}

TEST_F(SIGTAP, Package202103WithoutProceduresKeepsTheOccupationsOfSpecialProcedures) {
  // Two occupations are seeded: one of a procedure marked ESPECIAL, which the import must keep,
  // and one of a code that the queries below expect to be gone.
  Executa(*banco_, {"DELETE FROM PCBO", "DELETE FROM CADPROCED WHERE CD_PROCED = '9999999999'",
                    "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, ESPECIAL) VALUES ('9999999999', 'MUNICIPAL', "
                    "'S', 'S')",
                    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('9999999999', '225125')",
                    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0000000000', '225125')"});
  TempDir dir;
  DescompactaArquivo(Pacote2021(), dir.path());
  // The expected count is read from the package itself, unpacked apart from the form's own folder,
  // so it holds for whatever number of lines the file has.
  const int ocupacoes = TArquivoFixo(dir / "rl_procedimento_ocupacao.txt").Linhas();
  // The procedure step is left out because this package's VL_SH has 10 positions and not 12, and
  // the layout check would refuse the whole run.
  std::string fim = Importa(Pacote2021(), Todos({"cbCad_Procedimentos", "cbCad_TUSS"}));
  EXPECT_EQ(fim.rfind("Atualização Realizada com Sucesso!", 0), 0u) << fim;
  EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PCBO WHERE CD_PROCED = '9999999999'"), "1");
  EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PCBO WHERE CD_PROCED = '0000000000'"), "0");
  EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PCBO WHERE CD_PROCED <> '9999999999'"), std::to_string(ocupacoes));
}

TEST_F(SIGTAP, RegisterFilesTheirCodesAndFlags) {
  // The seeds pair a code the file holds with one it lacks. In TU_CBO, 225125 must be renamed and
  // become active again, while 999999 must be kept but made inactive; in CID, Z51.5 and Q99.9 play
  // the same parts, except that Z51.5 starts active.
  Executa(*banco_, {
      "DELETE FROM TU_CBO", "DELETE FROM CID", "DELETE FROM TU_SERV_CLASS", "DELETE FROM TU_SERVICO",
      "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('999999', 'FORA DO ARQUIVO', 'T')",
      "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225125', 'ANTIGO', 'F')",
      "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('Z51.5', 'ANTIGA', 'M', 'S')",
      "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('Q99.9', 'FORA', 'F', 'S')",
  });
  auto pacote = Pacote({
      {"tb_ocupacao.txt", LinhaSigtapTest(156, {{1, "225125"}, {7, "Médico clínico"}}) +
                              LinhaSigtapTest(156, {{1, "010105"}, {7, "Oficial"}})},
      {"tb_cid.txt", LinhaSigtapTest(111, {{1, "Z515"}, {5, "Cuidado paliativo"}, {105, "0"}, {106, "N"}}) +
                         LinhaSigtapTest(111, {{1, "Z51"}, {5, "Outros cuidados"}, {105, "1"}, {106, "F"}}) +
                         LinhaSigtapTest(111, {{1, "A000"}, {5, "Cólera"}, {105, "2"}, {106, "X"}})},
      {"tb_servico.txt",
       LinhaSigtapTest(129, {{1, "100"}, {4, "Serviço A"}}) + LinhaSigtapTest(129, {{1, "200"}, {4, "Serviço B"}})},
      {"tb_servico_classificacao.txt", LinhaSigtapTest(162, {{1, "100"}, {4, "001"}, {7, "Classe A1"}}) +
                                           LinhaSigtapTest(162, {{1, "200"}, {4, "001"}, {7, "Classe B1"}}) +
                                           LinhaSigtapTest(162, {{1, "200"}, {4, "001"}, {7, "Classe B1 de novo"}})},
  });
  std::string fim = Importa(pacote, {"cbCad_Grupos", "cbCad_CBO", "cbCad_CID", "cbCad_Servicos"});
  EXPECT_EQ(fim, "Atualização Realizada com Sucesso!");
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_CBO, DE_CBO, FLG_ATIVO FROM TU_CBO ORDER BY 1"),
            (std::vector<std::vector<std::string>>{
                {"010105", "OFICIAL", "T"}, {"225125", "MEDICO CLINICO", "T"}, {"999999", "FORA DO ARQUIVO", "F"}}));
  // The point goes after the third character, even when nothing follows: "Z515" becomes "Z51.5"
  // and "Z51" becomes "Z51.". SEXO is derived from the restriction letter: N gives A, F gives F,
  // and the unknown X gives nothing. Q99.9 is not in the file, so it keeps its data and only loses
  // its active flag.
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_CID, DESCRICAO, AGRAVO, RESTRICAO, SEXO, FLG_ATIVO FROM CID ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"A00.0", "COLERA", "2", "X", "", "S"},
                                                   {"Q99.9", "FORA", "", "", "F", "N"},
                                                   {"Z51.", "OUTROS CUIDADOS", "1", "F", "F", "S"},
                                                   {"Z51.5", "CUIDADO PALIATIVO", "0", "N", "A", "S"}}));
  // A class code is unique only within its service, so 001 appears under both. The pair 200/001
  // comes twice in the file, and the later name wins without a second row.
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_SERVICO, CD_CLASS, DE_CLASS FROM TU_SERV_CLASS ORDER BY 1, 2"),
            (std::vector<std::vector<std::string>>{{"100", "001", "CLASSE A1"}, {"200", "001", "CLASSE B1 DE NOVO"}}));
}

TEST_F(SIGTAP, CondensedRegistrationCodesAreRefilledBelowFourteenRows) {
  auto pacote = Pacote({{"tb_registro.txt", LinhaSigtapTest(58, {{1, "01"}, {3, "BPA (Consolidado)"}})}});
  struct Caso {
    int linhas;
    std::string contagem, primeiro;
  };
  // With 13 rows the table is refilled with 14 and code 01 becomes "BPA-C". With 15 rows it is
  // left alone, so code 01 keeps the name seeded for it.
  const Caso casos[] = {{13, "14", "BPA-C"}, {15, "15", "X01"}};
  for (const Caso& cs : casos) {
    std::vector<std::string> sqls = {"DELETE FROM TU_REGISTRO"};
    for (int i = 1; i <= cs.linhas; ++i)
      sqls.push_back("INSERT INTO TU_REGISTRO (CD_REGISTRO, DE_REGISTRO) VALUES ('" + std::to_string(i + 10) +
                     "', 'X" + (i < 10 ? "0" : "") + std::to_string(i) + "')");
    // The loop gives codes from 11 upwards, so neither case has a code 01 at first. Here the first
    // row, X01, is moved to it, which lets the last queries tell a table left alone from a
    // refilled one.
    if (cs.linhas == 15) sqls.push_back("UPDATE TU_REGISTRO SET CD_REGISTRO = '01' WHERE CD_REGISTRO = '11'");
    Executa(*banco_, sqls);
    EXPECT_EQ(Importa(pacote, {"cbCad_Grupos", "cbCad_Registros"}), "Atualização Realizada com Sucesso!");
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM TU_REGISTRO"), cs.contagem) << cs.linhas;
    EXPECT_EQ(Valor(*banco_, "SELECT DE_REGISTRO FROM TU_REGISTRO WHERE CD_REGISTRO = '01'"), cs.primeiro);
    // The other table is filled from the file in both cases, whatever becomes of TU_REGISTRO, with
    // the name in capitals.
    EXPECT_EQ(Valor(*banco_, "SELECT DE_REGISTRO FROM TU_TIPO_REGISTRO WHERE CD_REGISTRO = '01'"), "BPA (CONSOLIDADO)");
  }
}

TEST_F(SIGTAP, LinesTheDatabaseRefusesAreSkippedAndCountedPerStep) {
  // The same pair twice in PM and in PREG: the second line of each is refused by the primary key.
  const std::string pm = LinhaSigtapTest(18, {{1, "0101010010"}, {11, "01"}, {13, "202512"}});
  const std::string preg = LinhaSigtapTest(20, {{1, "0101010010"}, {11, "0001"}, {15, "202512"}});
  // In the modality file the repeated line comes last, after a valid one for another procedure, so
  // one line is refused. The rule file has the same line three times: the first is stored and two
  // are refused.
  auto pacote =
      Pacote({{"rl_procedimento_modalidade.txt", pm + LinhaSigtapTest(18, {{1, "0101010028"}, {11, "02"}}) + pm},
              {"rl_procedimento_regra_cond.txt", preg + preg + preg}});
  Executa(*banco_, {"DELETE FROM PM", "DELETE FROM PREG"});
  std::string fim = Importa(pacote, {"cbCad_Grupos", "cbProced_Modalidade", "cbProced_Regra"});
  // Only steps with refused lines are listed: the group step has none and does not appear.
  // Refusals do not turn the run into a failure, and the accepted lines are kept.
  EXPECT_EQ(fim, "Atualização Realizada com Sucesso!<br>Linhas recusadas pelo banco de dados:"
                 "<br>- Compatibilidade de Procedimento X Modalidade: 1"
                 "<br>- Compatibilidade de Procedimento X Regra Condicionada: 2");
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_PROCED, CD_MODALIDADE FROM PM ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"0101010010", "01"}, {"0101010028", "02"}}));
  EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM PREG"), "1");
}

TEST_F(SIGTAP, ProcedureLinesAndTheNumbersNewRowsTake) {
  // The seeds cover each way a row can meet the file: 700 and 40 exist and must keep their
  // numbers, 800 belongs to another price table and sets the highest number, and the three
  // CADPROCED rows are special and absent, special and present, and ordinary and absent.
  Executa(*banco_, {
      "DELETE FROM CADPROCED", "DELETE FROM PROCEDIMENTO", "DELETE FROM PROCED_TABUNIF",
      "DELETE FROM PK WHERE TABELA = 'PROCEDIMENTO'",
      // The counter is behind the table: numbers given before it kept them (old numbering).
      "INSERT INTO PK (TABELA, ID) VALUES ('PROCEDIMENTO', 5)",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (700, 'TUSS', '10101012', 'VELHO')",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (800, 'AMB92', '00000001')",
      "INSERT INTO PROCED_TABUNIF (ID_PROCED) VALUES (800)",
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, ATIVO) VALUES (40, 'UNIFICADA', '0301010072', 'S')",
      "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, ESPECIAL) VALUES ('9999999999', 'MUNICIPAL', 'S', 'S')",
      "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, ESPECIAL) VALUES ('0301010072', 'ESPECIAL NO ARQUIVO', 'S', 'S')",
      "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO, ESPECIAL) VALUES ('0202020202', 'SAIU DA TABELA', 'S', NULL)",
  });
  Procedimento valores{.codigo = "0101010010", .nome = "Atividade educativa", .complexidade = "4",
                       .sh = "000000000150", .sa = "000000000250", .sp = "000000000000", .financiamento = "03"};
  // Both age limits are 240 months, which is 20 years. Equal limits come out with VALIDA_IDADE
  // 'N', unlike the other two lines, whose limits differ.
  Procedimento idades{.codigo = "0201010038", .nome = "Biópsia", .complexidade = "3", .sexo = "M",
                      .idade_min = "0240", .idade_max = "0240", .financiamento = "04"};
  // Checks that months are cut down to whole years: 11 months give 0 and 30 months give 2. The
  // code is already registered as special, and must take the file's data while keeping that mark.
  Procedimento especial{.codigo = "0301010072", .nome = "Consulta", .sexo = "F", .idade_min = "0011",
                        .idade_max = "0030"};
  auto pacote = Pacote(
      {{"tb_procedimento.txt", LinhaProcedimento(valores) + LinhaProcedimento(idades) + LinhaProcedimento(especial)},
       {"tb_tuss.txt", LinhaSigtapTest(460, {{1, "10101012"}, {11, "Consulta em consultório"}}) +
                           LinhaSigtapTest(460, {{1, "10101020"}, {11, "Nova"}}) +
                           LinhaSigtapTest(460, {{1, "10101039"}, {11, "Outra nova"}})}});
  EXPECT_EQ(Importa(pacote, {"cbCad_Grupos", "cbCad_Procedimentos", "cbCad_TUSS"}), "Atualização Realizada com Sucesso!");
  // A procedure missing from the file is made inactive only if it is not special: 0202020202 goes
  // to 'N' and 9999999999 stays 'S'. The ESPECIAL column seeded as null comes out as 'N', and
  // columns that were never filled read as empty text.
  EXPECT_EQ(test::Linhas(*banco_,
                         "SELECT CD_PROCED, NOME, ATIVO, ESPECIAL, VLR_SH, VLR_SA, VLR_SP, VALOR, VLR_TOTA, "
                         "VLR_TOTH, IDADE_MIN, IDADE_MAX, VALIDA_IDADE, SEXO, COMPLEXIDADE, TP_FINANCIAMENTO "
                         "FROM CADPROCED ORDER BY 1"),
            (std::vector<std::vector<std::string>>{
                {"0101010010", "Atividade educativa", "S", "N", "1.50", "2.50", "0.00", "4.00", "2.50", "1.50", "0",
                 "9999", "S", "A", "NAO SE APLICA", ""},
                {"0201010038", "Biopsia", "S", "N", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "20", "20", "N",
                 "M", "ALTA", "FUNDO DE ACOES ESTRATEGICAS E COMPENSACOES (FAEC)"},
                {"0202020202", "SAIU DA TABELA", "N", "N", "", "", "", "", "", "", "", "", "", "", "", ""},
                {"0301010072", "Consulta", "S", "S", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0", "2", "S", "F",
                 "MEDIA", "MEDIA E ALTA COMPLEXIDADE (MAC)"},
                {"9999999999", "MUNICIPAL", "S", "S", "", "", "", "", "", "", "", "", "", "", "", ""}}));
  // New rows take the numbers above the highest of PROCEDIMENTO and PROCED_TABUNIF, one after the other,
  // and their attribute rows the same number; an existing row keeps its own.
  EXPECT_EQ(test::Linhas(*banco_,
                         "SELECT P.ID_PROCED, P.CD_TABELA, P.CD_PROCED, P.DE_PROCED, U.ID_PROCED FROM PROCEDIMENTO P "
                         "LEFT JOIN PROCED_TABUNIF U ON U.ID_PROCED = P.ID_PROCED ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"40", "UNIFICADA", "0301010072", "Consulta", "40"},
                                                   {"700", "TUSS", "10101012", "CONSULTA EM CONSULTORIO", ""},
                                                   {"800", "AMB92", "00000001", "", "800"},
                                                   {"801", "UNIFICADA", "0101010010", "Atividade educativa", "801"},
                                                   {"802", "UNIFICADA", "0201010038", "Biopsia", "802"},
                                                   {"803", "TUSS", "10101020", "NOVA", ""},
                                                   {"804", "TUSS", "10101039", "OUTRA NOVA", ""}}));
  // Four new rows after 800 take 801 to 804: two unified procedures, then two of TUSS. The counter
  // started at 5 and must end at the last number given, or a later insert would reuse one that is
  // taken.
  EXPECT_EQ(Valor(*banco_, "SELECT ID FROM PK WHERE TABELA = 'PROCEDIMENTO'"), "804");
  // The unified details keep the two totals the register shows, as the SUS register does.
  EXPECT_EQ(
      test::Linhas(*banco_,
                   "SELECT P.CD_PROCED, U.VLR_SH, U.VLR_SA, U.VLR_SP, U.VLR_TOTA, U.VLR_TOTH FROM PROCEDIMENTO P "
                   "JOIN PROCED_TABUNIF U ON U.ID_PROCED = P.ID_PROCED WHERE P.CD_TABELA = 'UNIFICADA' ORDER BY 1"),
      (std::vector<std::vector<std::string>>{{"0101010010", "1.50", "2.50", "0.00", "2.50", "1.50"},
                                             {"0201010038", "0.00", "0.00", "0.00", "0.00", "0.00"},
                                             {"0301010072", "0.00", "0.00", "0.00", "0.00", "0.00"}}));
}

// The registers list a procedure's price table: the procedure step adds the unified table when it is
// missing and leaves a registered one as the user named it.
TEST_F(SIGTAP, TheProcedureStepRegistersTheUnifiedPriceTable) {
  struct Caso {
    const char* antes;  // the TABELAS row before the run, or nullptr
    std::vector<std::vector<std::string>> depois;
  };
  // Without a row the step adds one with its own name and FLG_SYSTEM 'T'. With a row already
  // there, both the user's name and the 'F' must survive the import.
  const Caso casos[] = {
      {nullptr, {{"UNIFICADA", "TABELA UNIFICADA (SUS)", "T"}}},
      {"INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('UNIFICADA', 'SUS DO MUNICIPIO', 'F')",
       {{"UNIFICADA", "SUS DO MUNICIPIO", "F"}}},
  };
  Procedimento consulta{.codigo = "0301010072", .nome = "Consulta", .sa = "000000001000"};
  auto pacote = Pacote({{"tb_procedimento.txt", LinhaProcedimento(consulta)}});
  for (const Caso& k : casos) {
    // The databases are shared by the suite, and the first case itself leaves a UNIFICADA row, so
    // each case starts by removing it.
    Executa(*banco_, {"DELETE FROM TABELAS WHERE CD_TABELA = 'UNIFICADA'"});
    if (k.antes) Executa(*banco_, {k.antes});
    EXPECT_EQ(Importa(pacote, {"cbCad_Grupos", "cbCad_Procedimentos"}), "Atualização Realizada com Sucesso!");
    EXPECT_EQ(
        test::Linhas(*banco_, "SELECT CD_TABELA, DE_TABELA, FLG_SYSTEM FROM TABELAS WHERE CD_TABELA = 'UNIFICADA'"),
        k.depois)
        << (k.antes ? k.antes : "sem tabela");
  }
}

}  // namespace
}  // namespace orv
