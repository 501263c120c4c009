// The users' grid layouts on a real database and the grid's context menu over the session protocol:
// the arrangement the browser reports is saved and applied again, stored layouts of other modules are
// read, broken ones leave the designed grid, each form's grid keeps its own; searching, summing and
// printing from the menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "platform/web/session.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_dm_funcoes_grid.h"
#include "shell/u_grid_colunas.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using web::test::TestClient;

// A base class named before web::Form, so the dataset is destroyed after the grid that points to
// it.
struct TfrmGradeDados {
  data::TClientDataSet cdsDados{"cdsDados"};
};

// A form with a grid over five columns of every kind the menu acts on.
class TfrmGrade : public TfrmGradeDados, public web::Form {
 public:
  // The extra columns X0, X1 and so on go into both the dataset and the grid; the printing tests
  // use them to pass the page width and the column limit.
  explicit TfrmGrade(std::string nome = "frmGrade", int colunas_extra = 0) : Form(std::move(nome)) {
    using data::FieldType;
    cdsDados.AddField("CODIGO", FieldType::Integer);
    cdsDados.AddField("NOME", FieldType::String, 40);
    cdsDados.AddField("DESCRICAO", FieldType::String, 60);
    cdsDados.AddField("VALOR", FieldType::Decimal, 2).Precision = 15;
    cdsDados.AddField("PESO", FieldType::Float);
    for (int i = 0; i < colunas_extra; ++i) cdsDados.AddField("X" + std::to_string(i), FieldType::String, 5);
    cdsDados.CreateDataSet();
    // FromUnscaled(100025, 2) is 1000.25. The sums checked further down come from these rows:
    // CODIGO 1 + 2 + 3 = 6, VALOR 1000.25 + 234.25 + 0 = 1234.50, PESO 1.5 + 2.25 + 0.25 = 4.
    cdsDados.AppendRecord({1, "JOAO DA SILVA", "Primeiro", Decimal::FromUnscaled(100025, 2), 1.5});
    cdsDados.AppendRecord({2, "MARIA SOUZA", "Segundo", Decimal::FromUnscaled(23425, 2), 2.25});
    cdsDados.AppendRecord({3, "ANA SILVA", "Terceiro", Decimal::FromUnscaled(0, 2), 0.25});
    cdsDados.First();
    grdDados = Add<web::DBGrid>("grdDados");
    grdDados->AddColumn("CODIGO", "Código", 60);
    grdDados->AddColumn("NOME", "Nome", 200);
    grdDados->AddColumn("DESCRICAO", "Descrição", 150);
    grdDados->AddColumn("VALOR", "Valor", 90);
    grdDados->AddColumn("PESO", "Peso", 90);
    for (int i = 0; i < colunas_extra; ++i) grdDados->AddColumn("X" + std::to_string(i), "X", 40);
    grdDados->SetDataSet(&cdsDados);
  }
  web::DBGrid* grdDados;
};

// Forms made by the tests, freed with the session.
struct FormsDoTeste {
  std::vector<std::unique_ptr<TfrmGrade>> forms;
};

// What a layout is compared by. Lists of these are compared in order, so a moved column fails the
// test just as a changed width does.
struct Coluna {
  std::string campo;
  int largura;
  bool visivel;
  bool operator==(const Coluna&) const = default;
};
// Used by GoogleTest when a comparison fails, for example "NOME/120" or "DESCRICAO/150/oculta".
std::ostream& operator<<(std::ostream& o, const Coluna& c) {
  return o << c.campo << "/" << c.largura << (c.visivel ? "" : "/oculta");
}
std::vector<Coluna> Colunas(web::DBGrid& g) {
  std::vector<Coluna> out;
  for (const auto& c : g.Columns()) out.push_back({c.FieldName, c.Width, c.Visible});
  return out;
}
// Must stay equal to the AddColumn calls of TfrmGrade without extra columns.
const std::vector<Coluna> kDesenhado = {
    {"CODIGO", 60, true}, {"NOME", 200, true}, {"DESCRICAO", 150, true}, {"VALOR", 90, true}, {"PESO", 90, true}};

// The databases live as long as the suite, while the session and its form are made anew by SetUp.
// A test changes the form only through c_, either with browser events or with code run inside the
// session.
class GridLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
    // Layouts are stored in the database and outlive a session, so a row left by an earlier test
    // would change the grid this one starts with.
    Executa("DELETE FROM USUARIO_GRID");
    auto registro = std::make_shared<TRegistroFormularios>();
    registro->RegistraImpressao([](const std::string& titulo, report::Report& r) { GerarImpressao(titulo, r); });
    c_ = std::make_unique<TestClient>(test::SessaoBusca(
        config_,
        [this] {
          auto f = std::make_unique<TfrmGrade>("frmGrade", colunas_extra_);
          dm().CarregaConfigGrid(*f, *f->grdDados, "TELA_GRADE");
          return f;
        },
        registro));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("grdDados"); }));
    // The cast holds because the factory above makes a TfrmGrade. The pointer belongs to the
    // session in c_ and must be fetched again whenever SetUp replaces it.
    c_->Run([&] { form_ = static_cast<TfrmGrade*>(web::Session::Current().MainForm()); });
  }
  // Works on a connection of its own and commits, so that the session can see the change.
  static void Executa(const std::string& sql) {
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, sql);
    tx->Commit();
  }
  static int Linhas(const std::string& componente) {
    // A separate connection and transaction, so only rows the session has already committed are
    // counted.
    auto att = main_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT COUNT(*) FROM USUARIO_GRID WHERE COMPONENTE = '" + componente + "'");
    st->Open(*tx);
    st->Fetch();
    return static_cast<int>(st->GetInt(0));
  }
  // A new form of that name with its stored layout applied; the form lives with the session.
  std::vector<Coluna> Reabre(const std::string& nome = "frmGrade") {
    std::vector<Coluna> out;
    c_->Run([&] {
      auto f = std::make_unique<TfrmGrade>(nome);
      dm().CarregaConfigGrid(*f, *f->grdDados, "TELA_GRADE");
      // Copied before the save that follows, so the result is exactly what loading applied.
      out = Colunas(*f->grdDados);
      dm().SalvaConfigGrid(*f, *f->grdDados);
      web::Session::Current().Single<FormsDoTeste>().forms.push_back(std::move(f));
    });
    return out;
  }
  // Sends what the browser would send for the grid: the event, its value and its parameters. It
  // waits until the session is idle, so the next statement sees the effect.
  void Grade(const std::string& ev, const std::string& v, nlohmann::json p = nullptr) {
    c_->Send(c_->Id("grdDados"), ev, v, {}, p);
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Right click on `linha` in the column of `campo`, then the menu entry `entrada`.
  void Menu(int linha, const std::string& campo, const std::string& entrada) {
    // The event carries the row and the field under the pointer; the entry chosen afterwards acts
    // on that column.
    Grade("contextmenu", std::to_string(linha), {{"x", "10"}, {"y", "10"}, {"f", campo}});
    std::string caminho;
    // The client names an entry by its index in the menu, sent as text. The index is looked up by
    // caption, so the tests do not depend on the order of the entries, and an unknown caption
    // fails below.
    c_->Run([&] {
      const auto& itens = form_->grdDados->ContextMenu()->Items().Items();
      for (size_t i = 0; i < itens.size(); ++i)
        if (itens[i]->Caption() == entrada) caminho = std::to_string(i);
    });
    ASSERT_FALSE(caminho.empty()) << entrada;
    // There is no wait here, because some entries open a dialog and others do not; the caller
    // waits for whichever it expects.
    c_->Send(c_->Id("pmgrdDados"), "item", caminho);
  }
  int Registro() {
    int r = 0;
    c_->Run([&] { r = form_->cdsDados.RecNo(); });
    return r;
  }

  // Static because SetUpTestSuite runs before any fixture object exists.
  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  Configuracao config_;
  // Takes effect only when set before SetUp, since the form is built there.
  int colunas_extra_ = 0;
  std::unique_ptr<TestClient> c_;
  TfrmGrade* form_ = nullptr;
};
test::TestDatabase* GridLayout::main_ = nullptr;
test::TestDatabase* GridLayout::log_ = nullptr;

TEST_F(GridLayout, TheArrangementTheBrowserReportsIsSavedAndAppliedAgain) {
  // One event for each thing a layout keeps: order, width and visibility.
  Grade("colmove", "PESO", {{"before", "CODIGO"}});
  Grade("colwidth", "NOME", {{"w", "120"}});
  Grade("colvisible", "DESCRICAO", {{"on", "false"}});
  const std::vector<Coluna> arrumado = {
      {"PESO", 90, true}, {"CODIGO", 60, true}, {"NOME", 120, true}, {"DESCRICAO", 150, false}, {"VALOR", 90, true}};
  auto titulos = c_->Prop("grdDados", "cols");
  // Only visible columns are sent in "cols". With DESCRICAO hidden four of the five remain, and
  // the hidden one is listed in "hid" by its title.
  ASSERT_EQ(titulos.size(), 4u);
  EXPECT_EQ(titulos[0]["f"], "PESO");
  EXPECT_EQ(c_->Prop("grdDados", "hid")[0]["t"], "Descrição");
  EXPECT_EQ(Linhas("grdDados"), 0) << "nothing is stored before the menu or the form's close saves it";
  c_->Run([&] { dm().SalvaConfigGrid(*form_, *form_->grdDados); });
  EXPECT_EQ(Linhas("grdDados"), 1);
  EXPECT_EQ(Reabre(), arrumado);
  // Saved again by the menu, the layout is the same.
  c_->Run([&] { dm().CarregaConfigGrid(*form_, *form_->grdDados, "TELA_GRADE"); });
  Menu(1, "NOME", "Salvar Grid");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Reabre(), arrumado);
}

TEST_F(GridLayout, StoredLayoutsOfOtherModulesAndBrokenOnes) {
  struct Caso {
    const char* nome;
    const char* texto;
    std::vector<Coluna> esperado;
  };
  // In the first case DESCRICAO takes place 0 and CODIGO place 1, and the columns not mentioned
  // follow in their designed order. In the second, place 9 is beyond five columns, so NOME goes to
  // the end and the other four close up.
  const Caso casos[] = {
      {"keys with the F prefix in any case, an accented title matched by title",
       R"([{"FColumn":0,"FTitle":"Descrição","FFieldName":"","FWidth":70,"FVisible":true},
           {"fcolumn":1,"ftitle":"Código","ffieldname":"CODIGO","fwidth":55,"fvisible":false}])",
       {{"DESCRICAO", 70, true}, {"CODIGO", 55, false}, {"NOME", 200, true}, {"VALOR", 90, true}, {"PESO", 90, true}}},
      {"a column the grid no longer has changes nothing; a place past the end is the last",
       R"([{"column":0,"title":"Antiga","fieldName":"REMOVIDA","width":10,"visible":false},
           {"column":9,"title":"Nome","fieldName":"NOME","width":100,"visible":true}])",
       {{"CODIGO", 60, true}, {"DESCRICAO", 150, true}, {"VALOR", 90, true}, {"PESO", 90, true}, {"NOME", 100, true}}},
      {"a text that is no JSON leaves the grid as designed", "não é json", kDesenhado},
      {"a JSON that is no list leaves the grid as designed", R"({"column":0})", kDesenhado},
  };
  for (const Caso& k : casos) {
    // Leaves the row inserted below as the only stored layout, so no case reads the text of the
    // one before.
    Executa("DELETE FROM USUARIO_GRID");
    auto att = main_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "INSERT INTO USUARIO_GRID (CD_USUARIO, TELA, COMPONENTE, STREAM) VALUES (1, "
                                "'TELA_GRADE', 'grdDados', ?)");
    st->Bind(0, db::Value(std::string(k.texto)));
    st->Execute(*tx);
    // Must be committed before the session loads the layout through its own connection.
    tx->Commit();
    std::vector<Coluna> vistas;
    c_->Run([&] {
      // The stored row names the screen and the grid but no form, so it applies to a form with
      // another name too. The form ends with this block, which is why its columns are copied out.
      TfrmGrade f("frmOutra");
      dm().CarregaConfigGrid(f, *f.grdDados, "TELA_GRADE");
      vistas = Colunas(*f.grdDados);
      // The module goes with the form: a second load of another form replaces nothing of this one.
      dm().SalvaConfigGrid(f, *f.grdDados);
    });
    EXPECT_EQ(vistas, k.esperado) << k.nome;
  }
}

// The width of NOME tells the steps apart: 120 survives a restore while no row exists, is then
// saved, and goes back to 200 when the second restore finds the row and deletes it.
TEST_F(GridLayout, RestoringGivesTheDesignedLayoutAndDeletesTheRow) {
  // Without a stored layout "Restaurar Grid" does nothing.
  Grade("colwidth", "NOME", {{"w", "120"}});
  Menu(1, "NOME", "Restaurar Grid");
  ASSERT_TRUE(c_->WaitIdle());
  std::vector<Coluna> agora;
  c_->Run([&] { agora = Colunas(*form_->grdDados); });
  // NOME is still at index 1, since only its width was changed.
  EXPECT_EQ(agora[1], (Coluna{"NOME", 120, true}));
  Menu(1, "NOME", "Salvar Grid");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Linhas("grdDados"), 1);
  Menu(1, "NOME", "Restaurar Grid");
  ASSERT_TRUE(c_->WaitIdle());
  // Sorting is not part of Coluna, so it is checked apart: the columns must also be sortable after
  // a restore.
  bool ordenavel = false;
  c_->Run([&] {
    agora = Colunas(*form_->grdDados);
    ordenavel = std::all_of(form_->grdDados->Columns().begin(), form_->grdDados->Columns().end(),
                            [](const auto& c) { return c.Sortable; });
  });
  EXPECT_EQ(agora, kDesenhado);
  EXPECT_TRUE(ordenavel);
  EXPECT_EQ(Linhas("grdDados"), 0);
}

// Both grids have the same component name, so only the screens TELA_A and TELA_B keep their rows
// apart.
TEST_F(GridLayout, EachFormsGridKeepsItsOwnLayout) {
  c_->Run([&] {
    auto& forms = web::Session::Current().Single<FormsDoTeste>().forms;
    forms.push_back(std::make_unique<TfrmGrade>("frmGradeA"));
    forms.push_back(std::make_unique<TfrmGrade>("frmGradeB"));
    TfrmGrade& a = *forms[0];
    TfrmGrade& b = *forms[1];
    // Both are loaded before either is saved. If only the last loaded screen were remembered, the
    // layout of the first form would go to TELA_B.
    dm().CarregaConfigGrid(a, *a.grdDados, "TELA_A");
    dm().CarregaConfigGrid(b, *b.grdDados, "TELA_B");
    a.grdDados->Columns()[0].Width = 11;
    b.grdDados->Columns()[0].Width = 22;
    dm().SalvaConfigGrid(a, *a.grdDados);
    dm().SalvaConfigGrid(b, *b.grdDados);
    // A grid never loaded has no module: nothing is saved for it.
    TfrmGrade c("frmGradeC");
    dm().SalvaConfigGrid(c, *c.grdDados);
  });
  std::vector<Coluna> a, b;
  c_->Run([&] {
    // New forms start at the designed width of 60, so 11 and 22 can only come from the stored
    // rows.
    TfrmGrade fa("frmGradeA"), fb("frmGradeB");
    dm().CarregaConfigGrid(fa, *fa.grdDados, "TELA_A");
    dm().CarregaConfigGrid(fb, *fb.grdDados, "TELA_B");
    a = Colunas(*fa.grdDados);
    b = Colunas(*fb.grdDados);
    dm().SalvaConfigGrid(fa, *fa.grdDados);
    dm().SalvaConfigGrid(fb, *fb.grdDados);
  });
  EXPECT_EQ(a[0].largura, 11);
  EXPECT_EQ(b[0].largura, 22);
  // One row for each of the two screens; the form that was never loaded added none.
  EXPECT_EQ(Linhas("grdDados"), 2);
}

// The cases share one session and their order matters. The first needs a session without any
// search, and the two "Localizar Próximo" after "%SILVA" repeat that pattern.
TEST_F(GridLayout, SearchingFromTheMenu) {
  struct Caso {
    const char* entrada;
    const char* coluna;
    const char* resposta;  // typed in the input box; nullptr when none is asked
    int antes, depois;
  };
  // "%SILVA" started on row 2 finds row 1, so a new search begins at the top and not at the
  // cursor. The next one goes on from row 1 to ANA SILVA in row 3.
  const Caso casos[] = {
      {"Localizar Próximo", "NOME", nullptr, 1, 1},  // before any pattern search: nothing
      {"Localizar", "NOME", "%SILVA", 2, 1},          // the first row holding SILVA
      {"Localizar Próximo", "NOME", nullptr, 1, 3},   // the next one after the current row
      {"Localizar Próximo", "NOME", nullptr, 3, 3},   // after the last match the cursor stays
      {"Localizar", "NOME", "%NINGUEM", 2, 2},        // no match: the cursor stays
      {"Localizar", "NOME", "MAR", 1, 2},             // without "%": the first beginning with it
      {"Localizar", "CODIGO", "3", 1, 3},
      {"Localizar", "VALOR", nullptr, 1, 1},          // a decimal column is not searched
      {"Localizar", "NOME", "  ", 2, 2},              // a blank answer does nothing
  };
  for (const Caso& k : casos) {
    // Set for each case, so that the result does not depend on where the previous search ended.
    c_->Run([&] { form_->cdsDados.SetRecNo(k.antes); });
    Menu(k.antes, k.coluna, k.entrada);
    // Without an expected answer no dialog is awaited, and the case only checks where the cursor
    // is once the session is idle.
    if (k.resposta) {
      ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmInputMemo"); })) << k.entrada << k.resposta;
      // The label shows the title of the column, not its field name: "Código:" for CODIGO.
      EXPECT_EQ(c_->Text("lblRotulo"), std::string(k.coluna == std::string("NOME") ? "Nome" : "Código") + ":");
      // The text travels with the click, so the handler of the button already finds it in the
      // memo.
      c_->Send(c_->Id("btnOK"), "click", "", {{c_->Id("Memo"), k.resposta}});
      ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmInputMemo"); }));
    }
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_EQ(Registro(), k.depois) << k.entrada << " " << (k.resposta ? k.resposta : "") << " from " << k.antes;
  }
}

TEST_F(GridLayout, SummingFromTheMenu) {
  struct Caso {
    const char* coluna;
    const char* mensagem;  // nullptr: the column is not summed
  };
  // The kind of column sets the format: an integer sum has no decimals, while decimal and float
  // sums have two, with a point for thousands and a comma for decimals.
  const Caso casos[] = {
      {"CODIGO", "A soma da coluna é: 6"},
      {"VALOR", "A soma da coluna é: 1.234,50"},
      {"PESO", "A soma da coluna é: 4,00"},
      {"NOME", nullptr},
  };
  for (const Caso& k : casos) {
    // Messages pile up over the cases of one session, so each case counts from here. For NOME the
    // number must not change.
    const size_t antes = test::Mensagens(*c_).size();
    Menu(2, k.coluna, "Somar");
    ASSERT_TRUE(c_->WaitIdle());
    auto vistas = test::Mensagens(*c_);
    ASSERT_EQ(vistas.size(), antes + (k.mensagem ? 1 : 0)) << k.coluna;
    if (k.mensagem) { EXPECT_EQ(vistas.back(), k.mensagem); }
    EXPECT_EQ(Registro(), 2) << "the sum leaves the cursor where it was";
  }
}

// Another suite for GoogleTest: SetUpTestSuite runs again for it and creates a fresh pair of
// databases.
class GridPrint : public GridLayout {};

std::vector<std::filesystem::path> Pdfs(const std::filesystem::path& pasta) {
  std::vector<std::filesystem::path> out;
  // Looks only at files directly in the folder. Their order is not defined, so the callers check
  // that there is just one before taking the first.
  for (const auto& e : std::filesystem::directory_iterator(pasta))
    if (e.path().extension() == ".pdf") out.push_back(e.path());
  return out;
}

TEST_F(GridPrint, PrintingMakesAPdfOfTheGrid) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext ausente";
  std::filesystem::path pasta;
  c_->Run([&] {
    // Read inside the session whose folder is wanted, and copied for use outside it.
    pasta = UniMainModule().CAM_SESSAO;
    form_->cdsDados.SetRecNo(2);
  });
  Menu(2, "NOME", "Imprimir");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("fmeRelatorio"); }));
  auto pdfs = Pdfs(pasta);
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string texto = report::test::PdfText(pdfs[0], false);
  // The printed amount has no thousands separator, unlike the message of "Somar". "Total Geral: 3"
  // is the number of rows, and 4,00 is the sum of PESO.
  for (const char* esperado : {"SANTA AURORA DO VALE", "Código", "Nome", "Descrição", "Valor", "Peso",
                               "JOAO DA SILVA", "1000,25", "1,50", "Total Geral: 3", "Total (Peso): 4,00", "Orvalune"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  const std::string tamanho = report::test::PdfInfo(pdfs[0], "Page size");
  // A4 measures about 595 by 842 points. Finding the text at position 0 means the size begins with
  // 595, so the short side is the width, whatever decimals follow.
  EXPECT_EQ(tamanho.rfind("595", 0), 0u) << "portrait A4: " << tamanho;
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("fmeRelatorio"); }));
  // The cursor is checked only after the report is closed; it must be back on record 2, where it
  // stood before printing.
  EXPECT_EQ(Registro(), 2) << "the user's record is the current one again";
}

TEST_F(GridPrint, WideGridsPrintLandscapeAndTooManyColumnsNothing) {
  if (!report::test::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo ausente";
  struct Caso {
    int extra;
    bool pdf;
    const char* mensagem;
  };
  // The designed columns are 590 wide, and twenty more of 40 make 1390, which calls for landscape.
  // With 246 extra there are 251 columns, one above the limit of 250.
  const Caso casos[] = {
      {20, true, nullptr},  // 5 + 20 columns pass the portrait width
      {246, false, "Relatório com quantidade de Campos superior ao Limite de 250.<br><br>Elimine alguns campos."},
  };
  for (const Caso& k : casos) {
    colunas_extra_ = k.extra;
    // Called again on purpose: the session GoogleTest opened for this test has only five columns.
    // This replaces c_ and form_ with a session whose grid has the extra ones; the databases stay
    // the same.
    SetUp();
    std::filesystem::path pasta;
    c_->Run([&] { pasta = UniMainModule().CAM_SESSAO; });
    // Counted after SetUp, because the messages belong to the new session.
    const size_t antes = test::Mensagens(*c_).size();
    Menu(1, "NOME", "Imprimir");
    if (k.pdf) {
      ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("fmeRelatorio"); }));
      auto pdfs = Pdfs(pasta);
      ASSERT_EQ(pdfs.size(), 1u);
      const std::string tamanho = report::test::PdfInfo(pdfs[0], "Page size");
      // Here the long side comes first, so the page lies on its side.
      EXPECT_EQ(tamanho.rfind("841", 0), 0u) << "landscape A4: " << tamanho;
    } else {
      ASSERT_TRUE(c_->WaitIdle());
      // The limit must stop the print before any file is written, not only show the message.
      EXPECT_TRUE(Pdfs(pasta).empty());
      auto vistas = test::Mensagens(*c_);
      ASSERT_EQ(vistas.size(), antes + 1);
      EXPECT_EQ(vistas.back(), k.mensagem);
    }
  }
}

TEST_F(GridPrint, AnEmptyDatasetHasNothingToPrint) {
  // The dataset stays open with its fields and only the rows go, so the menu still works; the
  // click below gives row 0 because there is none to point at.
  c_->Run([&] { form_->cdsDados.EmptyDataSet(); });
  Menu(0, "NOME", "Imprimir");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(test::UltimaMensagem(*c_), "Nada a imprimir.");
}

}  // namespace
}  // namespace orv
