// The layout manager driven through the session protocol on a fresh main and log database: the
// stored layouts of one key, the package export and the imports of edited packages.
#include "reporting/f_relatorios.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/report/layout_file.h"
#include "platform/web/controls.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_arquivos.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/reporting/frm_teste_relatorio.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::TestDatabase;
using test::WriteFile;
using web::test::TestClient;

const std::string kSenhaRelatoriosTest = "senhadospacotes";
// The manager's clock in these tests. Its digits reappear in the expected names as 302010 and then
// 20260314, cut to length, so a new value here means new strings below.
const DateTime kAgora{Date::FromYMD(2026, 3, 14), Time::FromHMS(10, 20, 30)};

// `padrao` is empty where the flag is NULL, which keeps such a row apart from one that holds N.
struct Linha {
  std::string nome, descricao, padrao, layout;
};

// Both databases are created once for the suite, so rows and log entries left by one test are
// still there in the next. The tests keep apart by using an ORIGEM key of their own, given to
// Abre, Insere and Linhas. Actions go through a browser-like client, and their effect is checked
// in the messages it received and in rows read over a separate connection.
class GerenciadorLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    // A save that the database refuses: a layout described FALHA cannot be changed.
    att->Execute(*tx, "CREATE EXCEPTION E_TESTE_RELATORIO 'alteração recusada'");
    tx->Commit();
    tx = att->Start();
    // The trigger fires on UPDATE, so a FALHA row can still be inserted; a later change to it,
    // clearing the default flag included, raises the exception.
    att->Execute(*tx,
                 "CREATE TRIGGER T_TESTE_RELATORIO FOR RELATORIO BEFORE UPDATE AS BEGIN "
                 "IF (OLD.DESCRICAO = 'FALHA') THEN EXCEPTION E_TESTE_RELATORIO; END");
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }

  // Opens the layout manager for `origem` from a form that carries btnLayout and returns once the
  // list is there. Tests that need stored rows insert them first, so that the list is loaded with
  // them.
  std::unique_ptr<TestClient> Abre(const std::string& origem) {
    Configuracao config;
    config.banco = main_->options().location;
    config.usuario = main_->options().user;
    config.banco_log = log_->options().location;
    config.banco_fotos = "/srv/fotos.fdb";
    config.senha_pacote_layout = kSenhaRelatoriosTest;
    config.servidor_downloads = "http://downloads.teste:8088";
    auto c = std::make_unique<TestClient>(test::SessaoTesteRel(config, origem));
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnLayout"); }));
    c->Click("btnLayout");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbgModelos"); }));
    // Run executes inside the session, where Session::Current() resolves. The clock is replaced
    // before the test acts, so names generated later carry kAgora.
    c->Run([&] {
      auto* f = dynamic_cast<TfrmRelatorios*>(web::Session::Current().FindForm("frmRelatorios"));
      ASSERT_NE(f, nullptr);
      f->Relogio = [] { return kAgora; };
    });
    return c;
  }

  // A null `padrao` is bound as NULL, not as an empty text, giving a row without a mark. The
  // commit makes the row visible to the session, which reads through another connection.
  static void Insere(const std::string& nome, const std::string& descricao, const std::string& origem,
                     const char* padrao, const std::string& layout) {
    auto att = main_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, ?, ?, ?, ?)");
    st->Bind(0, db::Value(nome));
    st->Bind(1, db::Value(descricao));
    st->Bind(2, db::Value(origem));
    st->Bind(3, padrao ? db::Value(std::string(padrao)) : db::Value());
    st->Bind(4, db::Value(layout));
    st->Execute(*tx);
    tx->Commit();
  }

  // A fresh connection sees committed rows, so a change the manager holds but has not saved does
  // not show. The order is by NOME while the list on screen goes by description, so an index here
  // need not match the row there.
  static std::vector<Linha> Linhas(const std::string& origem) {
    auto att = main_->Open();
    auto tx = att->Start({.read_only = true});
    auto st = att->Prepare(*tx,
                           "SELECT NOME, DESCRICAO, COALESCE(FLG_PADRAO, ''), LAYOUT FROM RELATORIO WHERE ORIGEM = ? "
                           "ORDER BY NOME");
    st->Bind(0, db::Value(origem));
    st->Open(*tx);
    std::vector<Linha> out;
    while (st->Fetch()) out.push_back({st->GetText(0), st->GetText(1), st->GetText(2), st->GetText(3)});
    return out;
  }

  // Returns the actions of all tests so far on that table, whatever the layout key, lowest ID
  // first. A test that checks its own entries notes the size beforehand and looks past it.
  static std::vector<std::string> Log(const std::string& tabela) {
    auto att = log_->Open();
    auto tx = att->Start({.read_only = true});
    auto st = att->Prepare(*tx, "SELECT ACAO FROM LOG WHERE TABELA = ? ORDER BY ID");
    st->Bind(0, db::Value(tabela));
    st->Open(*tx);
    std::vector<std::string> out;
    while (st->Fetch()) out.push_back(st->GetText(0));
    return out;
  }

  // The texts of the message boxes and of the notices shown so far.
  static std::vector<std::string> Mensagens(TestClient& c) {
    std::vector<std::string> out;
    for (const auto& op : c.Ops()) {
      if (op["op"] == "humane" && op.contains("text")) {
        out.push_back("notice: " + op["text"].get<std::string>());
      }
      if (op["op"] != "form" || op["w"]["p"].value("n", "") != "MessageBox") continue;
      for (const auto& filho : op["w"]["c"]) {
        if (filho["p"].value("n", "") != "lblMensagem") continue;
        std::string html = filho["p"].value("text", "");
        // The text may start with markup: what runs up to the first "> " is dropped, and without
        // that sequence the whole text is kept.
        size_t fim = html.find("> ");
        std::string texto = fim == std::string::npos ? html : html.substr(fim + 2);
        // The ampersand has to come last: the escaped text &amp;lt; then yields &lt; as it was
        // written, whereas decoding the ampersand first would go on to turn it into <. The search
        // resumes one character past each replacement, so a decoded ampersand is not read again.
        for (const auto& [de, para] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"},
                                       {"&amp;", "&"}})
          for (size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + 1)) texto.replace(p, de.size(), para);
        out.push_back(texto);
      }
    }
    return out;
  }
  // Empty before the first message, so it can be polled inside WaitFor. It cannot tell a repeated
  // text from the one already there; tests that expect a repeat count messages instead.
  static std::string Ultima(TestClient& c) {
    auto m = Mensagens(c);
    return m.empty() ? "" : m.back();
  }

  // Items of "Opções": 0 export, 1 import, 3 rename, 4 copy, 5 delete.
  static void Opcao(TestClient& c, const std::string& item) {
    c.Send(c.Id("btnOpcoes"), "item", item);
  }
  // Answers the open one-line question (an empty `texto` after Cancel).
  static void Responde(TestClient& c, const std::string& texto, bool ok = true) {
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("edValor"); }));
    // A question that is asked again shows a new edit under the same name, so the wait below
    // compares identifiers; waiting for the name to vanish would fail there.
    const std::string id = c.Id("edValor");
    c.Send(c.Id(ok ? "btnInputOK" : "btnInputCancelar"), "click", "", {{id, texto}});
    // The box closes (another may open in its place).
    ASSERT_TRUE(c.WaitFor([&] { return c.Id("edValor") != id; }));
  }
  static void Clica(TestClient& c, const std::string& botao) {
    ASSERT_TRUE(c.WaitFor([&] { return c.Has(botao); }));
    c.Click(botao);
    // The dialog has to be gone before the test's next step, which could otherwise reach the old
    // one.
    ASSERT_TRUE(c.WaitFor([&] { return !c.Has(botao); }));
  }
  // The browser sends `pacote` through the upload dialog the import opened.
  static void Envia(TestClient& c, const fs::path& pacote) {
    ASSERT_TRUE(c.WaitIdle());
    const std::string id = c.Id("UniFileUpload1");
    // Replaces the transfer itself: the file is put in the session's cache folder and the
    // completion handler is called in the session. `id` and `pacote` are copied because the posted
    // work may run after this method has returned.
    c.session().Post([&c, id, pacote] {
      fs::path destino = c.session().CacheDir() / pacote.filename();
      fs::copy_file(pacote, destino, fs::copy_options::overwrite_existing);
      auto* up = dynamic_cast<web::FileUpload*>(c.session().FindControl(id));
      up->OnCompleted(pacote.filename().string(), destino);
    });
  }
  static std::vector<std::string> Downloads(TestClient& c) {
    std::vector<std::string> out;
    for (const auto& op : c.Ops())
      if (op.value("op", "") == "download") out.push_back(op.value("name", ""));
    return out;
  }

  // A package as the layout tool gives it back: the export with the title's caption changed.
  static fs::path Edita(const fs::path& exportado, const fs::path& pasta, const std::string& titulo,
                        const std::string& senha = kSenhaRelatoriosTest, const char* modelo = nullptr) {
    // The title also names the folder and the archive, so each call within one test needs a title
    // of its own; otherwise a later package overwrites an earlier one that has yet to be sent.
    fs::path dir = pasta / ("edit-" + titulo);
    EXPECT_TRUE(Descompacta7z(exportado, dir, kSenhaRelatoriosTest));
    report::Layout l = report::ParseLayout(ReadFile(dir / "RPTLISTA.RTM"));
    l.bands[0].components[0].caption = titulo;
    // A given `modelo` replaces the whole template, and the new caption with it.
    WriteFile(dir / "RPTLISTA.RTM", modelo ? modelo : report::WriteLayout(l));
    std::vector<fs::path> lista;
    for (const char* n : {"CDSREL.XML", "CDSCAB.XML", "CDSLOGO.XML", "RPTLISTAPIPE.XML", "CABREL.XML", "RPTLISTA.RTM"})
      lista.push_back(dir / n);
    fs::path saida = pasta / ("editado-" + titulo + ".7z");
    EXPECT_TRUE(Compacta7z(lista, saida, senha));
    return saida;
  }

  static TestDatabase* main_;
  static TestDatabase* log_;
};
TestDatabase* GerenciadorLayout::main_ = nullptr;
TestDatabase* GerenciadorLayout::log_ = nullptr;

TEST(GerarNomeLayout, DescriptionTimeFirstBlankTwentyCharactersAndAFreeName) {
  // Hour, minute and second are different single digits, so the expected names show the zero
  // padding and the order: second, minute, hour, then year, month, day. "A" gives A + 070809 +
  // 20260314, 15 characters and thus uncut.
  const DateTime agora{Date::FromYMD(2026, 3, 14), Time::FromHMS(9, 8, 7)};
  // The limit is 20 characters: RELACAO_DE TESTE takes 16 and keeps four digits, 0708. Accents are
  // folded, letters are raised to upper case, and just the first blank becomes an underscore.
  const std::pair<const char*, const char*> casos[] = {
      {"MEU MODELO", "MEU_MODELO0708092026"},       // month and day cut off
      {"Relação de teste", "RELACAO_DE TESTE0708"}, // the second blank stays
      {"A", "A07080920260314"},
      {"UM NOME DE VINTE CAR", "UM_NOME DE VINTE CAR"},  // no time digits left
  };
  for (const auto& [descricao, nome] : casos) EXPECT_EQ(GerarNomeLayout(descricao, agora), nome) << descricao;
  // With the plain name and its _1 variant both taken, the search goes on to _2. The suffix
  // replaces the last two characters instead of being appended, so the length stays at 20.
  std::set<std::string> tomados = {"MEU_MODELO0708092026", "MEU_MODELO07080920_1"};
  auto tomado = [&](const std::string& n) { return tomados.count(n) > 0; };
  EXPECT_EQ(GerarNomeLayout("MEU MODELO", agora, tomado), "MEU_MODELO07080920_2");
  EXPECT_EQ(GerarNomeLayout("A", agora, tomado), "A07080920260314");
}

// Follows one layout through a single session: export of the built-in design, import as a new row,
// marking as default, replacement, refused packages, export of the stored row. Each stage relies
// on the row left by the one before, so the stages cannot be reordered freely.
TEST_F(GerenciadorLayout, ExportsTheBuiltInDesignAndImportsTheEditedPackage) {
  TempDir dir("orv-gerenciador");
  auto c = Abre("REL_PACOTE");
  EXPECT_NE(c->Prop("lblDownload", "text").get<std::string>().find("http://downloads.teste:8088/web/ZAV/ZAV_LAYOUT.exe"),
            std::string::npos);
  c->Click("btnPadrao");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(Ultima(*c), "Nenhum relatório para ser alterado!");

  // An empty list exports the report as it stands, under the owner form's name.
  Opcao(*c, "0");
  ASSERT_TRUE(c->WaitIdle());
  auto downloads = Downloads(*c);
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].rfind("Report-", 0), 0u) << downloads[0];
  const fs::path exportado = c->session().CacheDir() / downloads[0];
  {
    ASSERT_TRUE(Descompacta7z(exportado, dir / "exportado", kSenhaRelatoriosTest));
    data::TClientDataSet cab("cab");
    cab.LoadFromXml(ReadFile(dir / "exportado" / "CABREL.XML"));
    EXPECT_EQ(cab.FieldByName("FORMNAME").AsString(), "frmTesteRel");
  }

  // With an empty list the import adds a new layout, not a default.
  Opcao(*c, "1");
  Envia(*c, Edita(exportado, dir.path(), "Título Editado"));
  Responde(*c, "Meu Modelo");
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "Modelo importado com Sucesso!!!"; }))
      << ::testing::PrintToString(Mensagens(*c));
  auto linhas = Linhas("REL_PACOTE");
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].nome, "MEU_MODELO3020102026");
  EXPECT_EQ(linhas[0].descricao, "MEU MODELO");
  EXPECT_EQ(linhas[0].padrao, "N");
  EXPECT_EQ(report::ParseLayout(linhas[0].layout).bands[0].components[0].caption, "Título Editado");
  // The template's own name survives the round trip. The manager also matches on it, as the
  // package with rptOutro shows further down.
  EXPECT_EQ(report::ParseLayout(linhas[0].layout).name, "rptLista");

  c->Click("btnPadrao");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(Linhas("REL_PACOTE")[0].padrao, "S");

  // "Substituir" changes only the layout.
  Opcao(*c, "1");
  // The list now holds a row, so the import first asks what to do with the package.
  Clica(*c, "btnDialogo0");
  Envia(*c, Edita(exportado, dir.path(), "Segunda Edição"));
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "Layout importado com sucesso!!!"; })) << Ultima(*c);
  linhas = Linhas("REL_PACOTE");
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].nome, "MEU_MODELO3020102026");
  EXPECT_EQ(linhas[0].descricao, "MEU MODELO");
  EXPECT_EQ(linhas[0].padrao, "S");
  EXPECT_EQ(report::ParseLayout(linhas[0].layout).bands[0].components[0].caption, "Segunda Edição");

  // Packages the manager refuses, each leaving the stored layout as it was.
  TReportClass outro((dir.path() / "").string());
  outro.SenhaPacote = kSenhaRelatoriosTest;
  // The clock moves on by one second per reading, 11:00:01, then 11:00:02, so the two packages
  // saved by `outro` do not carry the same time.
  int segundo = 0;
  outro.Relogio = [&segundo] { return DateTime{kAgora.date, Time::FromHMS(11, 0, ++segundo)}; };
  test::RelatorioDeTeste t_outro, t_outra_chave("frmOutro");
  // The form name given to the export below is the right one, so the design's name, rptOutro
  // against rptLista, is what makes this package foreign.
  t_outro.rel.layout().name = "rptOutro";
  const fs::path de_outro = outro.Rel_SalvarLayoutArquivo(&t_outro.dono, t_outro.rel, "Outro", "frmTesteRel");
  const fs::path de_outra_chave =
      outro.Rel_SalvarLayoutArquivo(&t_outra_chave.dono, t_outra_chave.rel, "Outro", "frmOutro");
  WriteFile(dir / "texto.7z", "não é um pacote");
  // A download cut short: the first half of a good package.
  const std::string inteiro = ReadFile(Edita(exportado, dir.path(), "Cortado"));
  WriteFile(dir / "cortado.7z", inteiro.substr(0, inteiro.size() / 2));
  report::Layout sem_campo = test::LayoutLista("Sem Campo");
  sem_campo.bands[1].components[0].field = "TIPO_RECIBO_CONSORCIO";
  struct Caso {
    const char* nome;
    fs::path pacote;
    std::string mensagem;
  };
  // Edita packs its files while this table is being filled, so the packages exist before the first
  // one is sent.
  const Caso casos[] = {
      {"another report", de_outro, "Layout não pertence a este Relatório!!!"},
      {"another key and form", de_outra_chave, "Layout não pertence a este Relatório!!!"},
      {"wrong password", Edita(exportado, dir.path(), "Senha", "outrasenha"), "Erro ao importar o modelo!!!"},
      {"no 7z archive", dir / "texto.7z", "Erro ao importar o modelo!!!"},
      {"a truncated package", dir / "cortado.7z", "Erro ao importar o modelo!!!"},
      {"the layout program's template",
       Edita(exportado, dir.path(), "Estranho", kSenhaRelatoriosTest, "TPF0\x0bTppReport"),
       "Erro ao carregar o modelo!!!"},
      {"a field the report's data lack",
       Edita(exportado, dir.path(), "Sem Campo", kSenhaRelatoriosTest, report::WriteLayout(sem_campo).c_str()),
       "O modelo usa campos que este relatório não possui: TIPO_RECIBO_CONSORCIO."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Neighbouring cases expect the same text, so a wait on the last message alone could be
    // satisfied by the case before. Waiting for the count to grow shows that this import has
    // answered.
    const size_t antes = Mensagens(*c).size();
    Opcao(*c, "1");
    Clica(*c, "btnDialogo0");
    Envia(*c, caso.pacote);
    ASSERT_TRUE(c->WaitFor([&] { return Mensagens(*c).size() > antes; }));
    EXPECT_EQ(Ultima(*c), caso.mensagem);
    EXPECT_EQ(Linhas("REL_PACOTE")[0].layout, linhas[0].layout);
  }
  // The export of the stored layout goes under its key.
  Opcao(*c, "0");
  ASSERT_TRUE(c->WaitIdle());
  downloads = Downloads(*c);
  ASSERT_EQ(downloads.size(), 2u);
  ASSERT_TRUE(Descompacta7z(c->session().CacheDir() / downloads[1], dir / "armazenado", kSenhaRelatoriosTest));
  data::TClientDataSet cab("cab");
  cab.LoadFromXml(ReadFile(dir / "armazenado" / "CABREL.XML"));
  // The same field held frmTesteRel while the list was empty; with a stored row it is the key.
  EXPECT_EQ(cab.FieldByName("FORMNAME").AsString(), "REL_PACOTE");
  EXPECT_EQ(report::ParseLayout(ReadFile(dir / "armazenado" / "RPTLISTA.RTM")).bands[0].components[0].caption,
            "Segunda Edição");
}

// An upload error must drop the pending import, so that a file still arriving finds nothing
// waiting for it. The export at the start supplies a package that would otherwise be importable;
// with a broken one the final checks would prove nothing.
TEST_F(GerenciadorLayout, AFailedUploadEndsTheImport) {
  auto c = Abre("REL_ENVIO");
  Opcao(*c, "0");
  ASSERT_TRUE(c->WaitIdle());
  const auto downloads = Downloads(*c);
  ASSERT_EQ(downloads.size(), 1u);
  Opcao(*c, "1");
  ASSERT_TRUE(c->WaitIdle());
  c->Send(c->Id("UniFileUpload1"), "error", "Erro de conexão");
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "Erro ao efetuar o upload."; })) << Ultima(*c);
  // A file landing afterwards imports nothing: no name is asked, nothing is stored.
  TempDir dir("orv-gerenciador-envio");
  // Envia copies its source into the cache folder under the same file name. Taking the package
  // from outside that folder keeps one file from being both source and target of the copy.
  fs::copy_file(c->session().CacheDir() / downloads[0], dir / "pacote.7z");
  Envia(*c, dir / "pacote.7z");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_FALSE(c->Has("edValor"));
  EXPECT_TRUE(Linhas("REL_ENVIO").empty());
}

// Starts with A1 as the default and B1 without a flag, and lets the steps build on each other. The
// final log check covers the writes of all of them, so an action added or dropped in between
// changes the expected list.
TEST_F(GerenciadorLayout, CopiesRenamesMarksRestoresAndDeletesWithTheirLog) {
  const std::string layout = report::WriteLayout(test::LayoutLista("Armazenado"));
  Insere("A1", "ALFA", "REL_LISTA", "S", layout);
  Insere("B1", "BETA", "REL_LISTA", nullptr, layout);
  const size_t log_antes = Log("RELATORIO").size();
  auto c = Abre("REL_LISTA");
  // Each row shows the picture of its mark: checked for the default.
  auto figuras = [&] {
    std::vector<std::string> out;
    // Cell 0 is the description, cell 1 the path of the picture; a NULL flag is drawn as unmarked.
    for (const auto& linha : c->Prop("dbgModelos", "rows"))
      out.push_back(linha["c"][0].get<std::string>() + " " + linha["c"][1].get<std::string>());
    return out;
  };
  EXPECT_EQ(figuras(), (std::vector<std::string>{"ALFA imgs/vantarel/marcado.svg", "BETA imgs/vantarel/desmarcado.svg"}));

  // The second copy brings the same notice as the first, so the loop has to count them to know
  // that the second has arrived.
  auto conta = [&](const std::string& texto) {
    int n = 0;
    for (const auto& m : Mensagens(*c)) n += m == texto;
    return n;
  };
  // Two copies in the same second get distinct names.
  for (int i = 1; i <= 2; ++i) {
    Opcao(*c, "4");
    Responde(*c, "Copia Igual");
    ASSERT_TRUE(c->WaitFor([&] { return conta("notice: Layout copiado com Sucesso!") == i; })) << Ultima(*c);
  }
  auto linhas = Linhas("REL_LISTA");
  ASSERT_EQ(linhas.size(), 4u);
  // COPIA_IGUAL is 11 characters, so nine digits fit: 302010202. For the second copy that name is
  // taken, and its last two characters, 02, give way to _1. A digit sorts before the underscore,
  // which fixes the order of the two rows.
  EXPECT_EQ(linhas[2].nome, "COPIA_IGUAL302010202");
  EXPECT_EQ(linhas[3].nome, "COPIA_IGUAL3020102_1");
  EXPECT_EQ(linhas[3].descricao, "COPIA IGUAL");
  EXPECT_EQ(linhas[3].padrao, "N");
  EXPECT_EQ(linhas[3].layout, layout);

  // A blank name asks again; Cancel saves nothing.
  Opcao(*c, "4");
  Responde(*c, "  ");
  Responde(*c, "", false);
  ASSERT_TRUE(c->WaitIdle());
  auto m = Mensagens(*c);
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[m.size() - 2], "Nome de relatório inválido");
  EXPECT_EQ(m.back(), "Você clicou em \"Cancelar\". O Relatório não foi salvo");
  EXPECT_EQ(Linhas("REL_LISTA").size(), 4u);

  // The list is ordered by description (ALFA, BETA, COPIA IGUAL twice): a second default leaves
  // two; "Original" clears both.
  c->Send(c->Id("dbgModelos"), "rowclick", "2");
  // Rows are counted from one: row 2 is BETA, stored as B1, and marking it leaves ALFA's mark in
  // place.
  c->Click("btnPadrao");
  ASSERT_TRUE(c->WaitIdle());
  linhas = Linhas("REL_LISTA");
  EXPECT_EQ(linhas[0].padrao, "S");
  EXPECT_EQ(linhas[1].padrao, "S");
  c->Click("btnOriginal");
  Clica(*c, "btnSim");
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "notice: Modelo Original restaurado com sucesso!"; }));
  // The two copies were N already; the log check at the end shows that they are saved all the
  // same, with one entry per row.
  for (const Linha& l : Linhas("REL_LISTA")) EXPECT_EQ(l.padrao, "N") << l.nome;

  // A description that exists only in another case is accepted (ALFA, the first row, becomes
  // BETA); the same one is refused.
  Opcao(*c, "3");
  Responde(*c, "beta");
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "notice: Layout renomeado com sucesso."; })) << Ultima(*c);
  EXPECT_EQ(Linhas("REL_LISTA")[0].descricao, "BETA");
  Opcao(*c, "3");
  Responde(*c, "COPIA IGUAL");
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "notice: Operação cancelada."; })) << Ultima(*c);
  m = Mensagens(*c);
  EXPECT_EQ(m[m.size() - 2], "O nome escolhido (COPIA IGUAL), já foi utilizado, escolha outro nome para o layout.");
  EXPECT_EQ(Linhas("REL_LISTA")[0].descricao, "BETA");

  Opcao(*c, "5");
  Clica(*c, "btnSim");
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "notice: Modelo removido com sucesso!"; }));
  EXPECT_EQ(Linhas("REL_LISTA").size(), 3u);

  const std::vector<std::string> log = Log("RELATORIO");
  // The cancelled copy and the refused rename leave no entry.
  const std::vector<std::string> novos(log.begin() + static_cast<long>(log_antes), log.end());
  // Two copies, one default, four restored, one rename, one deletion.
  EXPECT_EQ(novos, (std::vector<std::string>{"INCLUIU", "INCLUIU", "ALTEROU", "ALTEROU", "ALTEROU", "ALTEROU",
                                             "ALTEROU", "ALTEROU", "EXCLUIU"}));
}

TEST_F(GerenciadorLayout, AFailedSaveShowsNoSuccessNotice) {
  Insere("F1", "FALHA", "REL_FALHA", "S", report::WriteLayout(test::LayoutLista("x")));
  auto c = Abre("REL_FALHA");
  c->Click("btnOriginal");
  Clica(*c, "btnSim");
  ASSERT_TRUE(c->WaitIdle());
  // The whole history is searched, not just the last message, since another box could follow the
  // notice.
  for (const std::string& m : Mensagens(*c)) EXPECT_EQ(m.find("notice: Modelo Original"), std::string::npos) << m;
  EXPECT_EQ(Linhas("REL_FALHA")[0].padrao, "S");
  // The refused change does not ride along with the next save.
  Opcao(*c, "4");
  Responde(*c, "Outra");
  ASSERT_TRUE(c->WaitFor([&] { return Ultima(*c) == "notice: Layout copiado com Sucesso!"; })) << Ultima(*c);
  // Had the pending N been saved together with the copy, the trigger would have refused that save
  // too and the notice above would not have come. The stored flag confirms it.
  EXPECT_EQ(Linhas("REL_FALHA")[0].padrao, "S");
}

}  // namespace
}  // namespace orv
