/*
 * Runs the main form in real sessions on demo databases, with a test client that clicks, chooses
 * and reads captions through the web protocol. The fixture prepares the databases, the
 * configuration and the registry of forms; a test registers its forms, opens a session for a user
 * and waits for the unit's name before checking anything else. Covered are the choice of unit and
 * its log, the menu and tree as filtered by registration and rights, forms opened by action, and
 * button rights. State inside a session is read by a lambda given to Run, while calls that may
 * wait on a modal form go through Post.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "shell/f_main.h"
#include "shell/f_pesquisa_simples.h"
#include "shell/u_admissao.h"
#include "shell/u_configura_form.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;
using web::test::TestClient;

// Small forms of a subsystem, as app/ would register them.
class TfrmTesteCadastro : public web::Form {
 public:
  // The label serves as the marker: a test asks the client for lblTesteCadastro to learn whether
  // this form opened.
  TfrmTesteCadastro() : web::Form("frmTesteCadastro") { Add<web::Label>("lblTesteCadastro", "cadastro"); }
};
// Registered under F_Usuario, which user 4's profile doesn't grant, so its label must stay absent
// there.
class TfrmTesteUsuarios : public web::Form {
 public:
  TfrmTesteUsuarios() : web::Form("frmTesteUsuarios") { Add<web::Label>("lblTesteUsuarios", "usuários"); }
};
class TfrmTesteRelatorio : public web::Form {
 public:
  TfrmTesteRelatorio() : web::Form("frmTesteRelatorio") {
    // The modal result lets a click on the button end the modal show; the tests rely on it to
    // close the form.
    Add<web::Button>("btnTesteFechar", "Fechar")->SetModalResult(web::mrOk);
  }
};

// A form opened by another through the registry: lblRecebido shows what it was given when it showed.
class TfrmTesteParametros : public web::Form {
 public:
  TfrmTesteParametros() : web::Form("frmTesteParametros") {
    // The control names are the keys the tests use in the texts of Parametros, so renaming one
    // breaks the match.
    auto* de = Add<web::Edit>("edContaDe");
    auto* data = Add<web::DateEdit>("edData");
    auto* recebido = Add<web::Label>("lblRecebido");
    Add<web::Button>("btnTesteFechar", "Fechar")->SetModalResult(web::mrOk);
    // The caption is composed at the moment of showing, so it proves the parameters were set
    // before that: account 927, its date and tag 1 read "927|01/12/2026|1", and no parameters read
    // "||0".
    OnShow = [this, de, data, recebido] {
      recebido->SetCaption(de->Text() + "|" + data->Text() + "|" + std::to_string(Tag()));
    };
  }
};

// The captions of a menu control's entries, "*" marking a hidden one, sub-entries in brackets.
std::string Entradas(const nlohmann::json& items) {
  // Calls itself for the sub-entries, including those of a hidden entry. The mere presence of
  // "hidden" marks an entry, whatever its value: a hidden A holding B reads "A* [B]".
  std::string out;
  for (const auto& i : items) {
    if (!out.empty()) out += ", ";
    out += i["t"].get<std::string>() + (i.contains("hidden") ? "*" : "");
    if (i.contains("items")) out += " [" + Entradas(i["items"]) + "]";
  }
  return out;
}

// The real session factory on the demo databases, driven through the protocol.
class MainFormTest : public ::testing::Test {
 protected:
  // Runs before each test. The configuration points at the two databases created here, so what a
  // session logs ends up where Log() reads it.
  void SetUp() override {
    main_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Main, true);
    log_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Log);
    main_->ReleaseKeeper();
    log_->ReleaseKeeper();
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
  }

  // Builds a new factory on each call, so changes made to config_ or to the registry beforehand
  // count for the new session. Clients opened this way don't share a factory; a test that needs
  // that must build one itself.
  std::unique_ptr<TestClient> Abre(int usuario) {
    web::QueryParams query{{"user", ParametroUsuario(config_, usuario)}};
    return std::make_unique<TestClient>(FabricaSessoes(config_, formularios_), query);
  }

  // Returns the MSG rows in the order of their ids. Each call opens its own attachment and
  // transaction, so it sees what the sessions have committed up to then.
  std::vector<std::string> Log() {
    auto att = log_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT LOG FROM LOG WHERE ACAO = 'MSG' ORDER BY ID");
    st->Open(*tx);
    std::vector<std::string> out;
    while (st->Fetch()) out.push_back(st->GetText(0));
    return out;
  }

  // Waits up to five seconds for the text and returns false when it doesn't come, so callers wrap
  // it in ASSERT_TRUE. Waiting for lblNomeUnidade is how the tests know that the unit has been
  // taken.
  bool Mostra(TestClient& c, const std::string& nome, const std::string& texto) {
    return c.WaitFor([&] { return c.Text(nome) == texto; }, std::chrono::milliseconds(5000));
  }

  std::unique_ptr<TestDatabase> main_, log_;
  Configuracao config_;
  // One registry for the sessions of a test: forms added after one session opened are offered by
  // the next one opened.
  std::shared_ptr<TRegistroFormularios> formularios_ = std::make_shared<TRegistroFormularios>();
};

TEST_F(MainFormTest, ChoosingAndChangingTheUnitLogsOnlyWhatWasChosen) {
  auto c = Abre(1);
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgUnidades"); }, std::chrono::milliseconds(5000)))
      << "two units: the chooser opens";
  // The list is in name order: the second row is the outpatient unit.
  c->Send(c->Id("dbgUnidades"), "rowclick", "2");
  c->Click("btnOk");
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  EXPECT_EQ(c->Text("lblCNES"), "9990022");
  EXPECT_EQ(c->Text("lblUsuario"), "Usuário: Administrador do Sistema");
  EXPECT_EQ(Log(), std::vector<std::string>{"ENTROU NO MÓDULO OVLU (Web) -> 2-UBS JARDIM DAS FLORES (Web)"});

  // A change cancelled keeps the unit and writes nothing.
  c->Click("btnMudanca_Unidade");
  // The chooser must be open before its cancel button can be clicked.
  ASSERT_TRUE(c->WaitIdle());
  c->Click("btnCancelar");
  // Without this wait the checks below would pass even if the cancel had not been handled yet,
  // since they expect nothing to change.
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(c->Text("lblNomeUnidade"), "UBS JARDIM DAS FLORES");
  EXPECT_EQ(Log().size(), 1u);

  // A change confirmed logs leaving the old unit, then entering the new one.
  c->Click("btnMudanca_Unidade");
  ASSERT_TRUE(c->WaitIdle());
  // Rows count from 1 in name order, so this picks the hospital.
  c->Send(c->Id("dbgUnidades"), "rowclick", "1");
  c->Click("btnOk");
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "HOSPITAL MUNICIPAL SÃO JOSÉ"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"ENTROU NO MÓDULO OVLU (Web) -> 2-UBS JARDIM DAS FLORES (Web)",
                                             "SAIU DO MÓDULO OVLU (Web) -> 2-UBS JARDIM DAS FLORES (Web)",
                                             "ENTROU NO MÓDULO OVLU (Web) -> 1-HOSPITAL MUNICIPAL SÃO JOSÉ (Web)"}));
}

TEST_F(MainFormTest, ASingleUnitIsTakenWithoutTheChooser) {
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  EXPECT_FALSE(c->Has("dbgUnidades"));
  EXPECT_TRUE(Log().empty()) << "no entry is written without the chooser";
  // Searching backwards from position 0 matches only at the start, so this is a prefix test that
  // leaves the role itself open.
  EXPECT_EQ(c->Text("lblCargo").rfind("Cargo: ", 0), 0u);
}

// Sessions of one factory share their attachments: once shown and idle, none holds one of its own, and
// the next event takes one again.
TEST_F(MainFormTest, IdleSessionsHoldNoAttachmentOfTheirOwn) {
  // Counts user attachments other than the one doing the counting, which would otherwise add one
  // to each result. Firebird keeps its monitoring data fixed within a transaction, so each call
  // starts a new one to get fresh figures.
  auto attachments = [](TestDatabase& db) {
    auto att = db.Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    st->Open(*tx);
    st->Fetch();
    return st->GetInt(0);
  };
  // Attachments are shared within one factory, so the five sessions must come from the same one;
  // Abre would make five factories.
  auto fabrica = FabricaSessoes(config_, formularios_);
  web::QueryParams query{{"user", ParametroUsuario(config_, 4)}};
  std::vector<std::unique_ptr<TestClient>> sessoes;
  for (int i = 0; i < 5; ++i) {
    sessoes.push_back(std::make_unique<TestClient>(fabrica, query));
    ASSERT_TRUE(Mostra(*sessoes.back(), "lblNomeUnidade", "UBS JARDIM DAS FLORES")) << i;
  }
  // All five sessions are still alive in the vector, so one attachment each would give 5. The
  // count is polled because the release may come slightly after the form shows.
  EXPECT_TRUE(sessoes.front()->WaitFor([&] { return attachments(*main_) <= 1 && attachments(*log_) <= 1; },
                                       std::chrono::milliseconds(5000)))
      << attachments(*main_) << " attachments of the main database, " << attachments(*log_) << " of the log";
  auto& c = *sessoes.front();
  c.Click("btnMudanca_Unidade");
  EXPECT_TRUE(c.WaitFor([&] { return c.Has("dbgUnidades"); }, std::chrono::milliseconds(5000)))
      << "the chooser reads the units through an attachment taken again";
}

TEST_F(MainFormTest, TheShowReadsTheInstitutionRowOfTheReportHeaders) {
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  std::string municipio;
  // The data module is reached from within the session, so the value is copied into a local string
  // that outlives the lambda.
  c->Run([&] { municipio = dm().cdsCliente.FieldByName("MUNICIPIO").AsString(); });
  EXPECT_EQ(municipio, "SANTA AURORA DO VALE");
}

TEST_F(MainFormTest, TheVersionLineAndTheAlwaysShownActions) {
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  // Only the prefix and the separator are checked, so a new version number doesn't break the test.
  EXPECT_EQ(c->Text("lblVersion").rfind("Versão: ", 0), 0u);
  EXPECT_NE(c->Text("lblVersion").find(" - Framework: "), std::string::npos);
}

// Takes three sessions through the conditions in turn: no integration file, integration on but the
// user not allowed, then both met. Only the last shows the control.
TEST_F(MainFormTest, ThePublicationRowFollowsTheInstallationAndTheUser) {
  test::TempDir pasta("orv-qtrm");
  config_.pasta = pasta.path();
  {
    auto c = Abre(4);
    ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
    EXPECT_EQ(c->Prop("ckQTRM", "hidden"), true) << "no integration configured";
  }
  test::WriteFile(pasta / "Config.ini", "[QTRM]\nWS=http://controle/ws\nINTEGRADO=S\n");
  {
    auto c = Abre(4);
    ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
    EXPECT_EQ(c->Prop("ckQTRM", "hidden"), true) << "the user may not publish";
  }
  auto att = main_->Open();
  auto tx = att->Start();
  att->Execute(*tx, "UPDATE USUARIOS SET PERMITE_PUBLICAR_REL = 'S' WHERE CODIGO = 4");
  // The commit makes the new right visible to the session opened next, which works in transactions
  // of its own.
  tx->Commit();
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  // A visible control carries no "hidden" property at all, so the test is for null and not for
  // false.
  EXPECT_TRUE(c->Prop("ckQTRM", "hidden").is_null());
}

TEST_F(MainFormTest, InstitutionSwitchesAndTheStockUnit) {
  {
    auto c = Abre(4);
    ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
    ChavesInstituicao ovlu;
    // The switches are copied out as a whole, so they can be checked after the lambda has ended.
    c->Run([&] { ovlu = SessaoAtual().chaves; });
    EXPECT_FALSE(ovlu.vBloquearCompFechada);
    EXPECT_FALSE(ovlu.vValidarLotacao);
    EXPECT_FALSE(ovlu.vVerificarCnsBpi);
    EXPECT_EQ(ovlu.Unidade_Estoque, 2) << "no stock unit configured: the working unit";
  }
  auto att = main_->Open();
  auto tx = att->Start();
  // The stock unit is set to 1 while the user works in unit 2, so the later check can tell the
  // configured unit from the fallback.
  att->Execute(*tx,
               "UPDATE DADOSMUNICIPIOS SET FLG_BLOQUEIO_COMPETENCIA = 'S', FLG_VALIDAR_LOTACAO = '', "
               "FLG_CNS_BPI = 'S', CD_UNIDADE_ESTOQUE = 1 WHERE CONT = 1");
  tx->Commit();
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  ChavesInstituicao ovlu;
  c->Run([&] { ovlu = SessaoAtual().chaves; });
  EXPECT_TRUE(ovlu.vBloquearCompFechada);
  EXPECT_FALSE(ovlu.vValidarLotacao) << "an empty switch counts as off";
  EXPECT_TRUE(ovlu.vVerificarCnsBpi);
  EXPECT_EQ(ovlu.Unidade_Estoque, 1);
}

// User 4's profile grants the insurer, procedure, period and BPA registers; users and reports are not
// among them.
TEST_F(MainFormTest, TheMenuAndTheTreeShowRegisteredFormsTheUserMayOpen) {
  {
    auto c = Abre(4);
    ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
    // These two entries depend on no registered form, so they remain when the registry is empty.
    EXPECT_EQ(Entradas(c->Prop("pmnTopo", "items")), "Sobre, Sair") << "nothing registered: no form to offer";
    EXPECT_EQ(Entradas(c->Prop("menuLateral", "items")), "");
  }
  formularios_->RegistraAba<TfrmTesteCadastro>("F_Procedimentos");
  formularios_->RegistraAba<TfrmTesteUsuarios>("F_Usuario");
  formularios_->RegistraModal<TfrmTesteRelatorio>("F_Rel_Fatura_BPAMAG");
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  // The menu still sends the entries the user may not open, marked hidden, whereas the tree leaves
  // them out. A parent whose entries are all hidden is hidden too, as with 05. Relatórios.
  EXPECT_EQ(Entradas(c->Prop("pmnTopo", "items")),
            "01. Cadastros [01.03. Procedimentos], 05. Relatórios* [05.01. Ambulatorial-SUS* [05.01.01. Fatura*]], "
            " 07. Utilitários* [07.01. Usuários*], Sobre, Sair");
  EXPECT_EQ(Entradas(c->Prop("menuLateral", "items")), "Cadastros [Procedimentos]");

  // The allowed entry opens its form in a tab from the tree; the menu's entry shows the same tab again.
  c->Send(c->Id("menuLateral"), "item", "0.0");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("lblTesteCadastro"); }));
  EXPECT_EQ(c->Text("UniTabSheetfrmTesteCadastro"), "Cad. Procedimentos");
  // Paths are zero-based positions that count hidden entries as well: 0.0 is Procedimentos, 1.0.0
  // is Fatura and 2.0 is Usuários.
  c->Send(c->Id("pmnTopo"), "item", "0.0");
  ASSERT_TRUE(c->WaitIdle());

  // Forged choices of the hidden entries open nothing.
  c->Send(c->Id("pmnTopo"), "item", "2.0");
  c->Send(c->Id("pmnTopo"), "item", "1.0.0");
  // The tree has a single root, at position 0, so this path points at nothing it ever offered.
  c->Send(c->Id("menuLateral"), "item", "1.0");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_FALSE(c->Has("lblTesteUsuarios"));
  int recusadas = 0, abertos = 0;
  // Starts as true so that the check fails if the action isn't run at all.
  bool executou = true;
  c->Run([&] {
    auto& main = static_cast<TMainForm&>(*web::Session::Current().MainForm());
    recusadas = main.Menu()->RefusedItems() + main.Arvore()->RefusedItems();
    abertos = main.FormManager()->OpenForms();
    // Runs the action directly, past the menu, to show that the refusal lies in the action as well
    // as in the entry.
    executou = main.Acoes().Find("F_Usuario")->Execute();
  });
  // Two refusals come from the menu and one from the tree; the two valid choices add none.
  EXPECT_EQ(recusadas, 3) << "only the forged choices were refused";
  EXPECT_EQ(abertos, 1) << "the menu's choice showed the same tab again";
  EXPECT_FALSE(executou) << "the hidden action refuses to run";
  // Forms opened in tabs don't appear in this list, so the main form alone means no modal form was
  // shown.
  EXPECT_EQ(c->FormsShown(), std::vector<std::string>{"MainForm:main"});
}

TEST_F(MainFormTest, AReportFormOpensModallyAndIsFreedAfterwards) {
  formularios_->RegistraModal<TfrmTesteRelatorio>("F_Rel_Fatura_BPAMAG");
  auto c = Abre(1);
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgUnidades"); }, std::chrono::milliseconds(5000)));
  // No row is clicked first: OK takes the row the chooser starts on, the hospital.
  c->Click("btnOk");
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "HOSPITAL MUNICIPAL SÃO JOSÉ"));
  EXPECT_EQ(Entradas(c->Prop("pmnTopo", "items")),
            "05. Relatórios [05.01. Ambulatorial-SUS [05.01.01. Fatura]], Sobre, Sair");
  // Cadastros has no registered form here and is absent, so Relatórios moves up to position 0.
  c->Send(c->Id("pmnTopo"), "item", "0.0.0");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnTesteFechar"); }));
  EXPECT_EQ(c->FormsShown().back(), "frmTesteRelatorio:modal");
  c->Click("btnTesteFechar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnTesteFechar"); }));
}

TEST_F(MainFormTest, AnEntryWithoutAnActionShowsOnceItsFormIsRegistered) {
  formularios_->RegistraModal<TfrmTesteRelatorio>("F_Rel_Fatura_BPAMAG");
  // The same form class may serve two keys. This second key brings up entry 05.01.07, which the
  // previous test's menu lacked.
  formularios_->RegistraModal<TfrmTesteRelatorio>("TfrmRel_Amb_BPA");
  auto c = Abre(1);
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgUnidades"); }, std::chrono::milliseconds(5000)));
  c->Click("btnOk");
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "HOSPITAL MUNICIPAL SÃO JOSÉ"));
  EXPECT_EQ(Entradas(c->Prop("pmnTopo", "items")),
            "05. Relatórios [05.01. Ambulatorial-SUS [05.01.01. Fatura, 05.01.07. Boletim de Produção]], Sobre, Sair");
  // The last 1 is the second sub-entry, Boletim de Produção.
  c->Send(c->Id("pmnTopo"), "item", "0.0.1");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnTesteFechar"); }));
  EXPECT_EQ(c->FormsShown().back(), "frmTesteRelatorio:modal");
  c->Click("btnTesteFechar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnTesteFechar"); }));
}

// Needs no database or session. An action takes one form only, even if the second would open in
// another way, and the refused attempt leaves the first registration in place. The unknown name
// differs from a valid one just by its final s.
TEST(RegistroFormularios, RefusesUnknownActionsAndASecondForm) {
  TRegistroFormularios registro;
  registro.RegistraAba<TfrmTesteCadastro>("F_Procedimentos");
  EXPECT_THROW(registro.RegistraModal<TfrmTesteRelatorio>("F_Procedimentos"), std::invalid_argument);
  EXPECT_THROW(registro.RegistraAba<TfrmTesteCadastro>("F_Procedimento"), std::invalid_argument);
  EXPECT_TRUE(registro.Registrado("F_Procedimentos"));
  // A missing registration is answered with null here, not with an exception.
  EXPECT_EQ(registro.Procura("F_Convenios"), nullptr);
}

TEST_F(MainFormTest, AFormOpenedByActionGetsItsParameters) {
  // Actions the profile of user 4 shows.
  formularios_->RegistraModal<TfrmTesteParametros>("F_Competencia");
  formularios_->RegistraAba<TfrmTesteParametros>("F_Procedimentos");
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  const TRegistroFormularios::Parametros conta{.textos = {{"edContaDe", "927"}, {"edData", "01/12/2026"}}, .tag = 1};
  struct Caso {
    const char* acao;
    TRegistroFormularios::Parametros parametros;
    const char* recebido;
    bool modal;  // shown modally, or in a tab of the main form
  } casos[] = {
      {"F_Competencia", conta, "927|01/12/2026|1", true},
      {"F_Competencia", {}, "||0", true},
      {"F_Procedimentos", {.textos = {{"edContaDe", "12"}}, .tag = 2}, "12||2", false},
  };
  for (const Caso& caso : casos) {
    // The list of shown forms keeps growing over the session, so each case compares against what
    // was there before it.
    const std::vector<std::string> antes = c->FormsShown();
    // Written by the session and read by the test while it waits, hence atomic. -1 means the call
    // has not returned; after that it holds 0 or 1.
    std::atomic<int> aberto{-1};
    // Posted instead of run because a modal open returns only after the form closes, and the test
    // has to click the close button meanwhile. The lambda refers to locals of this loop, so the
    // wait at the end of the iteration must stay.
    c->session().Post([&] { aberto = AbreFormularioRegistrado(caso.acao, caso.parametros); });
    ASSERT_TRUE(Mostra(*c, "lblRecebido", caso.recebido)) << caso.acao << " " << caso.recebido;
    std::vector<std::string> esperados = antes;
    if (caso.modal) esperados.push_back("frmTesteParametros:modal");
    // A modal open adds one entry to the list, an open in a tab adds none.
    EXPECT_EQ(c->FormsShown(), esperados) << caso.acao;
    if (caso.modal) {
      c->Click("btnTesteFechar");
    } else {
      EXPECT_EQ(c->Text("UniTabSheetfrmTesteParametros"), "Cad. Procedimentos");
    }
    ASSERT_TRUE(c->WaitFor([&] { return aberto == 1; })) << caso.acao;
  }

  // No form for the action: nothing opens. A text for an edit the form lacks is refused before it shows.
  bool sem_formulario = true;
  std::string erro;
  const size_t mostrados = c->FormsShown().size();
  // Run is enough here, as neither call gets as far as showing a form. The exception is caught
  // inside the lambda and only its text is carried out.
  c->Run([&] {
    sem_formulario = AbreFormularioRegistrado("F_Usuario", conta);
    try {
      AbreFormularioRegistrado("F_Competencia", {.textos = {{"edContaAte", "927"}}});
    } catch (const std::invalid_argument& e) {
      erro = e.what();
    }
  });
  EXPECT_FALSE(sem_formulario);
  EXPECT_EQ(erro, "o formulário da ação F_Competencia não tem o campo edContaAte");
  EXPECT_EQ(c->FormsShown().size(), mostrados);
}

TEST_F(MainFormTest, TheMenuRightsHoldForOpensByActionAndForTheSearchsNewButton) {
  formularios_->RegistraModal<TfrmTesteParametros>("F_Rel_Fatura_BPAMAG");
  // User 4's profile names neither F_Rel_Fatura_BPAMAG nor F_Coeficientes; user 1's has no rows.
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  std::atomic<int> aberto{-1};
  // If the right were not enforced, the modal form would open and the call would not return;
  // posting it keeps the test itself from hanging, and the wait below would time out.
  c->session().Post([&] {
    aberto = AbreFormularioRegistrado("F_Rel_Fatura_BPAMAG", {.textos = {{"edContaDe", "1"}}});
  });
  ASSERT_TRUE(c->WaitFor([&] { return aberto != -1; }));
  EXPECT_EQ(aberto, 0);
  for (const std::string& f : c->FormsShown()) EXPECT_EQ(f.find("frmTesteParametros"), std::string::npos) << f;
  EXPECT_EQ(orv::test::UltimaMensagem(*c), "Você não tem permissão para acessar esta opção.");

  // "Novo" of the simple search: only with the register's action; a register without one, always.
  struct Caso {
    const char* acao;
    bool novo;
  } casos[] = {{"F_Coeficientes", false}, {"F_Competencia", true}, {"", true}};
  // The register's action decides the button: F_Coeficientes is not in the profile and hides it,
  // F_Competencia is and shows it, and an empty action shows it without asking for a right.
  for (const Caso& caso : casos) {
    c->session().Post([&] {
      // The search form is filled in before it is shown. ShowModal holds this call until the form
      // closes, which is why it is posted.
      TfrmPesquisa_Simples& f = frmPesquisa_Simples();
      f.vDescricao = "CBO";
      f.vTabela = "TU_CBO";
      f.vCampo_Codigo = "CD_CBO";
      f.vCampo_Nome = "DE_CBO";
      f.vFiltro = "";
      f.vClasse_Novo = ClasseFormulario<TfrmTesteCadastro>("TfrmTesteCadastro", caso.acao);
      f.ShowModal();
    });
    // Waits for both sides: the session must list a modal form and the client must know the
    // button. Has is true even for a hidden button, so visibility is read separately below.
    ASSERT_TRUE(c->WaitFor([&] {
      bool aberta = false;
      c->Run([&] { aberta = !web::Session::Current().ModalForms().empty(); });
      return aberta && c->Has("btnNovo");
    }));
    std::string id;
    bool visivel = false;
    c->Run([&] {
      TfrmPesquisa_Simples& f = frmPesquisa_Simples();
      visivel = f.btnNovo->Visible();
      // The id is taken from this form's own cancel button, so the click can't reach a control of
      // the same name elsewhere.
      id = f.btnCancelar->Id();
    });
    EXPECT_EQ(visivel, caso.novo) << caso.acao;
    c->Send(id, "click");
    // The next case uses the search form again, so the loop must not go on until this show has
    // ended.
    ASSERT_TRUE(c->WaitFor([&] {
      bool fechada = false;
      c->Run([&] { fechada = web::Session::Current().ModalForms().empty(); });
      return fechada;
    }));
  }
}

TEST_F(MainFormTest, ScreenRightsShowTheFormsButtons) {
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  std::vector<bool> visiveis;
  c->Run([&] {
    // The form lives only inside the lambda and is never shown; the rights act on its buttons by
    // their names.
    web::Form f("frmTeste");
    auto* inc = f.Add<web::Button>("btnIncluir", "Incluir");
    auto* alt = f.Add<web::Button>("btnAlterar", "Alterar");
    auto* exc = f.Add<web::Button>("btnExcluir", "Excluir");
    // The option is written in lower case on purpose of the check: it still finds the profile's
    // row.
    ConfiguraFormulario(&f, "f_procedimentos");  // the profile's row: INC N, ALT S, EXC N
    visiveis = {inc->Visible(), alt->Visible(), exc->Visible()};
    // An option without a row in the profile doesn't hide the button.
    ConfiguraFormulario(&f, "OPCAO_SEM_LINHA");
    visiveis.push_back(alt->Visible());
  });
  // Order of the values: Incluir, Alterar and Excluir after the first call, then Alterar again
  // after the second.
  EXPECT_EQ(visiveis, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace orv
