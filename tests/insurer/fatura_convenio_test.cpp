// The insurer account form driven through the session protocol on a fresh embedded database: opening
// accounts of the three kinds, the guide checks, the pickers and description boxes, saving with the
// CIH row in one transaction, refused saves and deletes, and the datasets other forms hold.
#include <gtest/gtest.h>

#include "insurer/f_fatura_convenio.h"
#include "insurer/f_input_manutencao_conta.h"
#include "insurer/u_guia_conta.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Internacao.h"
#include "platform/web/controls.h"
#include "shell/f_pesq_lista.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;
using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Turns a dataset state into its enum number as text, so that a state can sit in a Lista beside
// names and field values and be compared in one go. Expected values are built through the same
// function, as in Estado(data::dsEdit), so no number is written by hand.
std::string Estado(data::TDataSetState s) { return std::to_string(static_cast<int>(s)); }

// What the mirror form was given when it showed: "edContaDe|edContaAte|Tag".
std::string g_espelhoFaturaConvenioTest;

// Registered under the key F_Espelho_Conta when TfrmAbreConta is built with espelho true, so it
// shows when a save with the print box checked asks for that form. Whoever opens it has to fill
// both edits and set the Tag before showing it, because OnShow copies the three values at that
// moment and later changes are not seen.
class TfrmEspelhoTesteFaturaConvenioTest : public web::Form {
 public:
  TfrmEspelhoTesteFaturaConvenioTest() : Form("frmRel_Conv_Espelho_Conta") {
    SetCaption("Espelho");
    auto* de = Add<web::Edit>("edContaDe");
    auto* ate = Add<web::Edit>("edContaAte");
    Add<web::Button>("btnFechaEspelho", "Fechar")->OnClick = [this] { SetModalResult(web::mrOk); };
    // The handler copies the pointers de and ate: it runs long after the constructor has returned,
    // when references to those locals would dangle.
    OnShow = [this, de, ate] {
      g_espelhoFaturaConvenioTest = de->Text() + "|" + ate->Text() + "|" + std::to_string(Tag());
    };
  }
};

// Opens the account form with the account in edConta and the Tag in edTag; lblResultado tells it closed.
class TfrmAbreConta : public web::Form {
 public:
  // With espelho true the session's whole form registry is replaced by a new one holding the
  // mirror form. With false the registry is left as the session had it.
  explicit TfrmAbreConta(bool espelho) : Form("frmAbreConta") {
    SetCaption("Contas");
    if (espelho) {
      auto registro = std::make_shared<TRegistroFormularios>();
      registro->RegistraModal<TfrmEspelhoTesteFaturaConvenioTest>("F_Espelho_Conta");
      SessaoAtual().formularios = registro;
    }
    auto* conta = Add<web::Edit>("edConta");
    auto* tag = Add<web::Edit>("edTag");
    lblResultado = Add<web::Label>("lblResultado");
    // ShowModal holds this handler until the account form closes, so the label reads "aberto" for
    // as long as the form is up and "fechado" only afterwards. Setting "aberto" first matters when
    // one session opens the form several times: a "fechado" left by the previous round would
    // otherwise satisfy the next wait at once.
    Add<web::Button>("btnAbre", "Abrir")->OnClick = [this, conta, tag] {
      lblResultado->SetCaption("aberto");
      TfrmLancar_Conta& f = frmLancar_Conta();
      // The account number and the Tag are set before the form shows. An empty edit counts as 0,
      // and 0 means no account preset. std::stoi throws on text that is not a number, so these two
      // edits must be given digits.
      f._Conta = conta->Text().empty() ? 0 : std::stoi(conta->Text());
      f.SetTag(tag->Text().empty() ? 0 : std::stoi(tag->Text()));
      f.ShowModal();
      lblResultado->SetCaption("fechado");
    };
  }
  web::Label* lblResultado;
};

// Accounts: 900 admission of clinic 02, 901 admission of clinic 01, 902 sheet, 903 SADT order of unit 2
// (unit 1 has an order of the same number for another patient and insurer). Insurers: 10 private plan
// asking guide and password, 20 of TIPO_CIH 2 asking both, 30 private plan asking neither.
const char* const kDadosFaturaConvenioTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
    // The codes the completed header types: the account's field rules look them up.
    "INSERT INTO TISS_MOTIVO_SAIDA (CD_TISS_MOTIVO_SAIDA, DE_TISS_MOTIVO_SAIDA) VALUES ('11', 'PERMANENCIA')",
    "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A00', 'COLERA', 'A', 'S')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'UNIDADE DOIS')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, FLG_EXIGE_GUIA_CONTA, FLG_EXIGE_SENHA_CONTA, CD_TAB_PROF) "
    "VALUES (10, 'SAUDE MAIS', '1', 'S', 'S', 'AMB92')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, FLG_EXIGE_GUIA_CONTA, FLG_EXIGE_SENHA_CONTA) "
    "VALUES (20, 'PUBLICO', '2', 'S', 'S')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (30, 'LIVRE', '1')",
    "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO) VALUES (10, 'OURO', 'PLANO OURO')",
    "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('01', 'CIRURGIA')",
    "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('02', 'OBSTETRICIA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, CONV_CARTEIRA, CEP, MAE) "
    "VALUES (100, 'MARIA DA SILVA', 10, 10, '123456', '14000-000', 'ANA DA SILVA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, CONV_CARTEIRA, CEP, MAE) "
    "VALUES (101, 'JOSE SOUZA', 10, 10, '654321', '-', 'LUCIA SOUZA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, CONV_CARTEIRA, CEP, MAE) "
    "VALUES (102, 'OUTRO PACIENTE', 10, 20, '777', '14000-000', 'MAE')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (11, 'AMB92', '31010010', 'APENDICECTOMIA', 300)",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '02')",
};

// Builds the INSERT of one account. The attendance comes as "COLUMN=value" and is split at the
// '=': "NFICHA=50" adds column NFICHA with value 50. A text beginning with NSADT puts the account
// in unit 2, anything else in unit 1. The plan is pasted as SQL, so a real code needs its own
// quotes, as in "'OURO'", and the default writes NULL.
std::string Conta(int numero, const std::string& atendimento, int paciente, int convenio, const char* plano = "NULL") {
  return "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, CD_PLANO, DT_CONTA, " + atendimento.substr(0, atendimento.find('=')) +
         ") VALUES (" + std::to_string(numero) + ", " + (atendimento.starts_with("NSADT") ? "2" : "1") + ", " +
         std::to_string(paciente) + ", " + std::to_string(convenio) + ", " + plano + ", '2024-03-05', " +
         atendimento.substr(atendimento.find('=') + 1) + ")";
}

// An admission with its account.
void InternacaoFaturaConvenioTest(BancosTabelas& b, int id, const char* clinica, int paciente, int convenio,
                                  int conta) {
  // The admission number is 500 plus the id, so id 11 gets 511 and a mix-up of CD_INTERNACAO with
  // ID_INTERNACAO shows. ID_PROCED_REA 11 is the APENDICECTOMIA of the suite's data. The id must
  // be new in the suite, since rows of earlier tests are still there.
  b.Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CLINICA, CD_CONVENIO, "
            "ID_PROCED_REA, DT_INTERNA, DT_SAIDA) VALUES (" +
            std::to_string(id) + ", 1, " + std::to_string(500 + id) + ", " + std::to_string(paciente) + ", '" +
            clinica + "', " + std::to_string(convenio) + ", 11, '2024-03-01', '2024-03-05')");
  // The account gets plan OURO whichever insurer is passed, though the suite's data lists that
  // plan under insurer 10 alone.
  b.Executa(Conta(conta, "ID_INTERNACAO=" + std::to_string(id), paciente, convenio, "'OURO'"));
}

// All tests share one database, created before the first and dropped after the last, and nothing
// is rolled back between them. Each test therefore takes its own admission ids (1 to 19 so far),
// account numbers (900 to 928), sheets and orders. A new test needs unused ones, and has to undo
// whatever it changes in rows that others read.
class FaturaConvenio : public ::testing::Test {
 protected:
  // Loads the common rows first and then creates the refusal table and triggers. With RECUSAS
  // empty the triggers let everything through. A test switches a refusal on by inserting the
  // table's name and must delete the row again, or its own second attempt fails as well.
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosFaturaConvenioTest) b_->Executa(sql);
    // A row of RECUSAS makes the database refuse: a new CIH row of admission 14, the delete of launch 2002.
    for (const char* sql : {
             "CREATE TABLE RECUSAS (TABELA VARCHAR(31))",
             "CREATE EXCEPTION E_RECUSA_TESTE 'recusado pelo teste'",
             "CREATE TRIGGER T_RECUSA_CIH FOR CIH BEFORE INSERT AS BEGIN IF (NEW.ID_INTERNACAO = 14 AND EXISTS "
             "(SELECT 1 FROM RECUSAS WHERE TABELA = 'CIH')) THEN EXCEPTION E_RECUSA_TESTE; END",
             "CREATE TRIGGER T_RECUSA_LANCTO FOR CONTAS_LANCTOS BEFORE DELETE AS BEGIN IF (OLD.CD_ITEM = 2002 AND "
             "EXISTS (SELECT 1 FROM RECUSAS WHERE TABELA = 'CONTAS_LANCTOS')) THEN EXCEPTION E_RECUSA_TESTE; END",
         })
      b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  // Opens a session as user 1 on the opener form and makes unit 1 the current one. The accounts of
  // SADT orders belong to unit 2, so with this session they also show that the form follows the
  // account's unit. The unit is set through Run because dm() belongs to the session and has to be
  // reached on its worker.
  std::unique_ptr<TestClient> Sessao(bool espelho = false) {
    auto c = b_->Abre("1", [espelho] { return std::make_unique<TfrmAbreConta>(espelho); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    return c;
  }
  // Shows the form with `conta` preset (0: none) and the Tag given.
  void Abre(TestClient& c, int conta, int tag = 1) {
    // Fills both edits and clicks in one request, then waits for the account form's save button.
    // ASSERT_TRUE needs a void function and leaves only this one, so after a failure here the
    // calling test still goes on. The tests that wait for the form to close after a save or delete
    // pass Tag 1.
    Clica(c, "btnAbre", {{"edConta", std::to_string(conta)}, {"edTag", std::to_string(tag)}});
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnSalvar"); }));
  }
  // Sets account fields on the session's worker, as typing them would.
  static void Define(TestClient& c, const std::vector<std::pair<std::string, std::string>>& campos) {
    // Writes straight to the account dataset instead of to the controls, so one helper serves
    // fields of all three kinds of account. The account must be open for editing. Capturing by
    // reference works because Run returns only after the lambda has finished.
    c.Run([&] {
      TClientDataSet& conta = dmOvlu().cdsConta;
      for (const auto& [campo, valor] : campos) {
        // An empty value clears the field to null, which is how a test takes one field back out
        // after Completa has filled them all.
        if (valor.empty())
          conta.FieldByName(campo).Clear();
        else
          conta.FieldByName(campo).SetAsString(valor);
      }
    });
  }
  // Every guide field a save asks for, filled.
  static void Completa(TestClient& c) {
    // Fills the union of what the three kinds ask for, so the same call serves admissions, sheets
    // and orders: the regime matters to an admission and the type of consultation to a sheet. A
    // test that wants another value, or a missing one, calls Define afterwards.
    Define(c, {{"APRESENTACAO", "03/2024"},
               {"CD_REGIME_INTER", "1"},
               {"CD_TISS_TIPO_SAIDA", "5"},
               {"CD_TISS_MOTIVO_SAIDA", "11"},
               {"CD_CARATER_INTERNA_TISS", "E"},
               {"CD_CID1", "A00"},
               {"CD_TISS_TIPO_CONSULTA", "1"},
               {"CD_GUIA_SOLICITACAO", "G-1"},
               {"SENHA_AUTORIZACAO", "S-1"}});
  }
  // Runs f on the session's worker with the account form and hands its result back to the test.
  // The result is declared before Run and assigned inside it, so f must return a value type that
  // can be default constructed, such as a string, a bool or a Lista. The call inside decltype is
  // not evaluated and never touches the form from the test's thread.
  template <class F>
  static auto NoForm(TestClient& c, F f) {
    decltype(f(frmLancar_Conta())) r{};
    c.Run([&] { r = f(frmLancar_Conta()); });
    return r;
  }
  // Walks the operations the client holds and keeps the id of the last focus one, since opening a
  // form or switching tabs may move the focus more than once. The result is empty when there was
  // none. It is a client id, so it is compared with c->Id(name) and not with the control's name.
  static std::string UltimoFoco(TestClient& c) {
    std::string id;
    for (const auto& op : c.Ops())
      if (op.value("op", "") == "focus") id = op.value("id", "");
    return id;
  }
  static std::string AbaAtiva(TestClient& c) {
    return NoForm(c, [](TfrmLancar_Conta& f) { return f.pcConta->ActivePage()->Name(); });
  }
  // Returns the visible tabs in the fixed order of the list below, and expected lists must follow
  // that order. An empty result is also how the tests tell that no account is open.
  static Lista AbasVisiveis(TestClient& c) {
    return NoForm(c, [](TfrmLancar_Conta& f) {
      Lista v;
      for (web::TabSheet* t : {f.tsInternacao, f.tsObstetricia, f.tsAmbulatorial, f.tsSADT,
                               f.tsServicosProfissionais, f.tsOutrasDespesas})
        if (t->TabVisible()) v.push_back(t->Name());
      return v;
    });
  }

  static BancosTabelas* b_;
};
BancosTabelas* FaturaConvenio::b_ = nullptr;

// One account of each kind is opened in a session of its own. The two admissions differ in clinic:
// 02 brings the obstetric tab, 01 does not. The SADT case has a second order 70 in the session's
// own unit, which would be picked if the lookup went by number alone.
TEST_F(FaturaConvenio, OpensEachKindWithItsPanelTabsAttendanceAndPlan) {
  InternacaoFaturaConvenioTest(*b_, 1, "02", 100, 10, 900);
  InternacaoFaturaConvenioTest(*b_, 2, "01", 100, 10, 901);
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
              "VALUES (1, 50, 100, '2024-03-05', 10)");
  b_->Executa(Conta(902, "NFICHA=50", 100, 10, "'OURO'"));
  b_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (2, 70, 100, '2024-03-05', 10)");
  b_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 70, 102, '2024-03-05', 20)");
  b_->Executa(Conta(903, "NSADT=70", 100, 10, "'OURO'"));
  struct Caso {
    int conta;
    Lista abas;
    std::string painel;
  } casos[] = {
      {900, {"tsInternacao", "tsObstetricia", "tsServicosProfissionais", "tsOutrasDespesas"}, "pnInternacao"},
      {901, {"tsInternacao", "tsServicosProfissionais", "tsOutrasDespesas"}, "pnInternacao"},
      {902, {"tsAmbulatorial", "tsServicosProfissionais", "tsOutrasDespesas"}, "pnAtendimento"},
      {903, {"tsSADT", "tsServicosProfissionais", "tsOutrasDespesas"}, "pnSADT"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.conta);
    auto c = Sessao();
    Abre(*c, k.conta);
    EXPECT_EQ(AbasVisiveis(*c), k.abas);
    EXPECT_EQ(AbaAtiva(*c), k.abas.front());
    // The expected first tab also gives the kind, and the kind gives the edit that must have the
    // focus. Account 902 starts with tsAmbulatorial, so tipo is 'A' and the focus belongs on
    // dbeAPRESENTACAO_AMB.
    const char tipo = k.abas.front() == "tsInternacao" ? 'I' : k.abas.front() == "tsAmbulatorial" ? 'A' : 'S';
    EXPECT_EQ(UltimoFoco(*c), c->Id(std::string("dbeAPRESENTACAO") + (tipo == 'I' ? "_INTER" : tipo == 'A' ? "_AMB" : "_SADT")));
    // Collects the whole state as one list, with "-" for a disabled button so that every later
    // entry keeps its position. Being compared as a list, it also fails when a second panel is
    // visible. While an account is being edited btnExcluir is enabled and btnSair is not.
    const Lista estado = NoForm(*c, [&](TfrmLancar_Conta& f) {
      Lista v;
      for (web::Panel* p : {f.pnInternacao, f.pnAtendimento, f.pnSADT})
        if (p->Visible()) v.push_back(p->Name());
      v.push_back(f.btnExcluir->Enabled() ? "excluir" : "-");
      v.push_back(f.btnSair->Enabled() ? "sair" : "-");
      v.push_back(Estado(dmOvlu().cdsConta.State()));
      v.push_back(f.cdsConv.FieldByName("CD_CONVENIO").AsString());
      // Active is tested before IsEmpty, so a plan dataset that was never opened gives "sem plano"
      // instead of being read while closed.
      v.push_back(f.cdsPlan.Active() && !f.cdsPlan.IsEmpty() ? f.cdsPlan.FieldByName("CD_PLANO").AsString() : "sem plano");
      // Patient 100 owns order 70 of unit 2 and patient 102 owns order 70 of unit 1, so the
      // patient number tells which of the two was loaded.
      if (tipo == 'S') v.push_back(f.cdsSADT.FieldByName("NMATRICULA").AsString());
      return v;
    });
    Lista esperado{k.painel, "excluir", "-", Estado(data::dsEdit), "10", "OURO"};
    if (tipo == 'S') esperado.push_back("100");
    EXPECT_EQ(estado, esperado);
  }
}

TEST_F(FaturaConvenio, IdleFormLeavesWithSairAndKeepsThePrintChoicePerUser) {
  auto c = Sessao(true);
  Clica(*c, "btnAbre", {{"edConta", "0"}, {"edTag", "0"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSair"); }));
  // With no account preset, btnSair is the one enabled button, and the print box starts checked
  // because user 1 has no stored choice yet. This test has to run while that is still true.
  const Lista estado = NoForm(*c, [](TfrmLancar_Conta& f) {
    return Lista{f.btnSalvar->Enabled() ? "salvar" : "-", f.btnCancelar->Enabled() ? "cancelar" : "-",
                 f.btnExcluir->Enabled() ? "excluir" : "-", f.btnSair->Enabled() ? "sair" : "-",
                 f.cxImprimir->Visible() ? "imprimir" : "-", f.cxImprimir->Checked() ? "marcado" : "-"};
  });
  EXPECT_EQ(estado, (Lista{"-", "-", "-", "sair", "imprimir", "marcado"}));
  EXPECT_TRUE(AbasVisiveis(*c).empty());
  c->Run([] { frmLancar_Conta().cxImprimir->SetChecked(false); });
  Clica(*c, "btnSair");
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  EXPECT_EQ(b_->Linhas("SELECT OPCAO || '=' || VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 1 AND TELA = "
                       "'FATURA_CONVENIO'"),
            Lista{"CX_IMPRIMIR=FALSE"});
  // A second session of the same user can know the unchecked box only from the stored row, as the
  // first session's form is not shared with it.
  auto outra = Sessao(true);
  Clica(*outra, "btnAbre", {{"edConta", "0"}, {"edTag", "0"}});
  ASSERT_TRUE(outra->WaitFor([&] { return outra->Has("btnSair"); }));
  EXPECT_FALSE(NoForm(*outra, [](TfrmLancar_Conta& f) { return f.cxImprimir->Checked(); }));
  // Checks the box again and leaves through btnSair, so that the stored choice ends as checked.
  // The row outlives this test in the shared database.
  outra->Run([] { frmLancar_Conta().cxImprimir->SetChecked(true); });
  Clica(*outra, "btnSair");
  ASSERT_TRUE(outra->WaitFor([&] { return outra->Text("lblResultado") == "fechado"; }));
}

// The four scopes share one open form and run in order: the first three must leave it without an
// account, and the last opens 904 on that same form. A refused attempt that left something behind
// would show in the next scope.
TEST_F(FaturaConvenio, OpeningByNumberAsksAndRefuses) {
  InternacaoFaturaConvenioTest(*b_, 3, "01", 100, 10, 904);
  auto c = Sessao();
  Abre(*c, 0, 0);
  // The opener's button, shown for the test.
  c->Run([] { frmLancar_Conta().btnAlterar->SetVisible(true); });
  {
    SCOPED_TRACE("a number that is not one");
    Clica(*c, "btnAlterar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("edManutencaoConta"); }));
    Clica(*c, "btnOk", {{"edManutencaoConta", "12A"}});
    EXPECT_TRUE(c->WaitFor([&] { return UltimaMensagemDaSessao(*c) == "Número de Conta inválido! Verifique..."; }));
  }
  {
    SCOPED_TRACE("a blank number, search declined");
    Clica(*c, "btnAlterar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("edManutencaoConta"); }));
    // A single space is treated as no number given, not as a bad one: it leads to the offer to
    // search, whereas "12A" gets the plain refusal.
    Clica(*c, "btnOk", {{"edManutencaoConta", " "}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Você não informou o número da Conta! Deseja pesquisar?");
    Clica(*c, "btnNão");
  }
  {
    SCOPED_TRACE("an account that does not exist, search declined");
    Clica(*c, "btnAlterar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("edManutencaoConta"); }));
    // 777 is well formed but outside the suite's account numbers, so it passes the format check
    // and fails in the lookup.
    Clica(*c, "btnOk", {{"edManutencaoConta", "777"}});
    ASSERT_TRUE(c->WaitFor([&] { return UltimaMensagemDaSessao(*c) == "Conta não encontrada! Deseja pesquisar?"; }));
    Clica(*c, "btnNão");
    EXPECT_TRUE(AbasVisiveis(*c).empty());
  }
  {
    SCOPED_TRACE("a typed number that exists");
    Clica(*c, "btnAlterar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("edManutencaoConta"); }));
    Clica(*c, "btnOk", {{"edManutencaoConta", "904"}});
    EXPECT_TRUE(c->WaitFor([&] { return !AbasVisiveis(*c).empty(); }));
    EXPECT_EQ(NoForm(*c, [](TfrmLancar_Conta&) { return dmOvlu().cdsConta.FieldByName("CD_CONTA").AsString(); }),
              "904");
  }
}

TEST_F(FaturaConvenio, AccountWithoutItsInsurerDoesNotOpen) {
  // Insurer 99 is created, used by the admission and its account, and then deleted. That leaves
  // account 905 pointing at an insurer that no longer exists.
  b_->Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (99, 'APAGADO')");
  InternacaoFaturaConvenioTest(*b_, 4, "01", 100, 99, 905);
  b_->Executa("DELETE FROM CONVENIOS WHERE CD_CONVENIO = 99");
  auto c = Sessao();
  Abre(*c, 905, 0);
  EXPECT_TRUE(c->WaitFor([&] {
    return UltimaMensagemDaSessao(*c) == "Convênio da conta não encontrado! Verifique o cadastro do convênio.";
  }));
  EXPECT_TRUE(AbasVisiveis(*c).empty());
  // The form itself does open, since Abre waits for its save button. What must not stay open is
  // the account: no tab is shown and the dataset is closed again.
  EXPECT_FALSE(NoForm(*c, [](TfrmLancar_Conta&) { return dmOvlu().cdsConta.Active(); }));
}

// Each case fills every field and then clears some. Where two are cleared, the second belongs to a
// later check, so the message proves the order: with APRESENTACAO and CD_REGIME_INTER both empty,
// the month has to be the one reported. Tab, focus and edit state are checked along with the
// message.
TEST_F(FaturaConvenio, SaveChecksRunInOrderWithTheirTabAndEdit) {
  InternacaoFaturaConvenioTest(*b_, 5, "01", 100, 10, 906);
  InternacaoFaturaConvenioTest(*b_, 6, "01", 100, 20, 907);
  InternacaoFaturaConvenioTest(*b_, 7, "01", 100, 30, 908);
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
              "VALUES (1, 51, 100, '2024-03-05', 10)");
  b_->Executa(Conta(909, "NFICHA=51", 100, 10));
  b_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (2, 71, 100, '2024-03-05', 10)");
  b_->Executa(Conta(910, "NSADT=71", 100, 10));
  // vazios needs at least one field, because the trace text reads its first entry.
  struct Caso {
    int conta;
    std::vector<std::string> vazios;  // cleared after every field was filled
    std::string mensagem;             // "" : the checks pass
    std::string aba, foco;
  } casos[] = {
      {906, {"APRESENTACAO", "CD_REGIME_INTER"}, "O mês de apresentação é obrigatório!", "tsInternacao",
       "dbeAPRESENTACAO_INTER"},
      {906, {"CD_REGIME_INTER", "CD_TISS_TIPO_SAIDA"}, "O regime de internação é obrigatório!", "tsInternacao",
       "dbeCD_REGIME_INTER"},
      {906, {"CD_TISS_TIPO_SAIDA", "CD_TISS_MOTIVO_SAIDA"}, "O tipo de saída da internação é obrigatório!",
       "tsInternacao", "dbeCD_TISS_TIPO_SAIDA_INTER"},
      {906, {"CD_TISS_MOTIVO_SAIDA"}, "O motivo da saída da internação é obrigatório!", "tsInternacao",
       "dbeCD_TISS_MOTIVO_SAIDA"},
      {906, {"CD_CARATER_INTERNA_TISS", "CD_CID1"}, "O caráter de internação é obrigatório!", "tsInternacao",
       "dbeCD_CARATER_INTERNA_TISS"},
      {906, {"CD_CID1", "CD_GUIA_SOLICITACAO"}, "O CID principal da internação é obrigatório!", "tsInternacao",
       "dbeCD_CID1_INTER"},
      {906, {"CD_GUIA_SOLICITACAO", "SENHA_AUTORIZACAO"}, "O número da guia de solicitação é obrigatório!",
       "tsInternacao", "dbeCD_GUIA_SOLICITACAO_INTER"},
      {906, {"SENHA_AUTORIZACAO"}, "A senha da autorização é obrigatória!", "tsInternacao",
       "dbeSENHA_AUTORIZACAO_INTER"},
      {907, {"CD_GUIA_SOLICITACAO", "SENHA_AUTORIZACAO"}, "", "", ""},
      {908, {"CD_GUIA_SOLICITACAO", "SENHA_AUTORIZACAO"}, "", "", ""},
      {909, {"APRESENTACAO", "CD_TISS_TIPO_CONSULTA"}, "O Mês de Apresentação é obrigatório!", "tsAmbulatorial",
       "dbeAPRESENTACAO_AMB"},
      {909, {"CD_TISS_TIPO_CONSULTA", "CD_TISS_TIPO_SAIDA"}, "O tipo de consulta é obrigatório!", "tsAmbulatorial",
       "dbeCD_TISS_TIPO_CONSULTA_AMB"},
      {909, {"CD_TISS_TIPO_SAIDA", "CD_GUIA_SOLICITACAO"}, "O tipo de consulta na saída é obrigatório!",
       "tsAmbulatorial", "dbeCD_TISS_TIPO_SAIDA_AMB"},
      {909, {"SENHA_AUTORIZACAO"}, "A senha da autorização é obrigatória!", "tsAmbulatorial",
       "dbeSENHA_AUTORIZACAO_AMB"},
      {910, {"APRESENTACAO", "CD_TISS_TIPO_SAIDA"}, "O Mês de Apresentação é obrigatório!", "tsSADT",
       "dbeAPRESENTACAO_SADT"},
      {910, {"CD_TISS_TIPO_SAIDA", "CD_GUIA_SOLICITACAO"}, "O tipo de saída é obrigatório!", "tsSADT",
       "dbeCD_TISS_TIPO_SAIDA_SADT"},
      {910, {"CD_GUIA_SOLICITACAO"}, "O número da guia de solicitação é obrigatório!", "tsSADT",
       "dbeCD_GUIA_SOLICITACAO_SADT"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::to_string(k.conta) + " " + k.vazios.front());
    auto c = Sessao();
    Abre(*c, k.conta, 0);
    Completa(*c);
    std::vector<std::pair<std::string, std::string>> vazios;
    for (const auto& v : k.vazios) vazios.emplace_back(v, "");
    Define(*c, vazios);
    // Another tab active, so that the check must bring its own back.
    c->Run([] { frmLancar_Conta().pcConta->SetActivePage(frmLancar_Conta().tsOutrasDespesas); });
    // Counts the messages before the click, so that the wait below ends on a new message and not
    // on one already shown.
    const size_t antes = MensagensDaSessao(*c).size();
    Clica(*c, "btnSalvar");
    // Accounts 907 and 908 are saved without guide and password. Insurer 20 has both flags set but
    // is of TIPO_CIH 2, and insurer 30 has neither flag. The tab and focus checks are skipped, as
    // no check stopped the save.
    if (k.mensagem.empty()) {
      EXPECT_TRUE(
          c->WaitFor([&] { return UltimaMensagemDaSessao(*c).find("salva com sucesso!") != std::string::npos; }));
      continue;
    }
    ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    EXPECT_EQ(AbaAtiva(*c), k.aba);
    EXPECT_EQ(UltimoFoco(*c), c->Id(k.foco));
    EXPECT_EQ(NoForm(*c, [](TfrmLancar_Conta&) { return static_cast<int>(dmOvlu().cdsConta.State()); }),
              static_cast<int>(data::dsEdit));
  }
  // Account 906 is refused in eight cases and must still have no month, shown as "-". Only the two
  // accounts whose checks pass carry 03/2024.
  EXPECT_EQ(b_->Linhas("SELECT CD_CONTA || ':' || COALESCE(APRESENTACAO, '-') FROM CONTAS WHERE CD_CONTA IN (906, "
                       "907, 908, 909, 910) ORDER BY CD_CONTA"),
            (Lista{"906:-", "907:03/2024", "908:03/2024", "909:-", "910:-"}));
}

TEST_F(FaturaConvenio, DescriptionBoxesShowTheTextOfEveryCode) {
  // Clinic 02 makes this an obstetric admission, so its tab is there for the dbeOBSTE_OBITO_MULHER
  // case at the end.
  InternacaoFaturaConvenioTest(*b_, 8, "02", 100, 10, 911);
  auto c = Sessao();
  Abre(*c, 911, 0);
  // Every code of every box, then codes outside the tables and a blank one.
  const Lista falhas = NoForm(*c, [](TfrmLancar_Conta& f) {
    Lista v;
    TClientDataSet& conta = dmOvlu().cdsConta;
    for (const DescricaoGuia& d : DescricoesGuia()) {
      // Sets the code in the dataset and at once reads each box tied to the field, so the boxes
      // must follow the field change itself and not a later event. Mismatches are collected as
      // text and compared once outside, which reports all failing boxes together.
      auto confere = [&](const std::string& codigo, const std::string& esperado) {
        if (codigo.empty())
          conta.FieldByName(d.campo).Clear();
        else
          conta.FieldByName(d.campo).SetAsString(codigo);
        for (const auto& [tipo, caixa] : d.caixas) {
          // The cast gives null when the box is missing or is not an Edit. That is reported as "?"
          // instead of stopping the loop.
          auto* e = dynamic_cast<web::Edit*>(f.FindComponent(caixa));
          if (!e || e->Text() != esperado) v.push_back(caixa + " " + codigo + ": " + (e ? e->Text() : "?"));
        }
      };
      for (const auto& [codigo, texto] : d.textos) confere(codigo, texto);
      // Each code is tried as an unknown one only where it is not in the field's table and fits
      // the field: "01" is skipped on a field of size 1. The lower-case letter and the leading
      // zero would expose a comparison that ignores case or compares by number.
      for (const std::string fora : {"7", "e", "01"}) {
        const bool da_tabela = std::any_of(d.textos.begin(), d.textos.end(), [&](const auto& t) { return t.first == fora; });
        if (!da_tabela && static_cast<int>(fora.size()) <= conta.FieldByName(d.campo).Size) confere(fora, "INVÁLIDO!");
      }
      // A blank code must empty the box. It is not reported as INVÁLIDO!.
      confere("", "");
    }
    return v;
  });
  EXPECT_EQ(falhas, Lista{});
  struct Caso {
    std::string edit, valor, caixa, texto;
  } casos[] = {
      {"dbeCD_CARATER_INTERNA_TISS", "U", "edCARATER_INTERNA_TISS", "URGÊNCIA"},
      {"dbeCD_REGIME_INTER", "7", "edREGIME_INTER", "INVÁLIDO!"},
      {"dbeCD_REGIME_INTER", "", "edREGIME_INTER", ""},
      {"dbeCD_TISS_TIPO_SAIDA_INTER", "6", "edTISS_TIPO_SAIDA", "ÓBITO"},
      {"dbeCD_INDICA_ACIDENTE_INTER", "1", "edINDICA_ACIDENTE", "TRÂNSITO"},
      {"dbeOBSTE_OBITO_MULHER", "2", "edOBSTE_OBITO_MULHER", "até 42 dias após o término da gestação"},
  };
  // The loop above went through the dataset. These cases type into the edits through the protocol,
  // so they also cover the way from the edit to the field and from the box back to the client.
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.edit + " " + k.valor);
    c->Change(k.edit, k.valor);
    EXPECT_TRUE(c->WaitFor([&] { return c->Text(k.caixa) == k.texto; })) << c->Text(k.caixa);
  }
}

TEST_F(FaturaConvenio, ListPickersOfferTheirListAndWriteTheirField) {
  InternacaoFaturaConvenioTest(*b_, 9, "02", 100, 10, 912);
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
              "VALUES (1, 52, 100, '2024-03-05', 10)");
  b_->Executa(Conta(913, "NFICHA=52", 100, 10));
  b_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (2, 72, 100, '2024-03-05', 10)");
  b_->Executa(Conta(914, "NSADT=72", 100, 10));
  // Captions and lines as the user reads them.
  const std::map<std::string, std::pair<std::string, std::string>> palavras = {
      {"btnBusca_Carater", {".: Pesquisa Caráter de Internação", "U;URGENCIA"}},
      {"btnBusca_Indicador", {".: Pesquisa Indicação de Acidente", "0;ACIDENTE OU DOENÇA REALCIONADO AO TRABALHO"}},
      {"btnBusca_Tipo_Atend_Sadt", {".: Pesquisa Tipo de Atendimento", "23;Exame"}},
      {"btnBusca_Tipo_Atend", {".: Pesquisa Tipo de Atendimento", "6;Atendimento Domicilar *inativado 4.00.00"}},
      {"btnBusca_Tipo_Obito_Mulher",
       {".: Pesquisa Tipo de Óbito em Mulher", "3;DE 43 ATE 12 MESES APOS TERMINO DA GESTACAO"}},
      {"btnBusca_Regime_Atend_Sadt", {".: Pesquisa Regime de Atendimento", "5;Telessaúde"}},
  };
  size_t vistos = 0;
  // Each account is paired with the kinds whose buttons it can show. The obstetric admission 912
  // covers both 'I' and 'O', the sheet 913 covers 'A' and the order 914 covers 'S'. Buttons of
  // other kinds are skipped for that account.
  for (const auto& [conta, tipos] : {std::pair{912, std::string("IO")}, {913, "A"}, {914, "S"}}) {
    auto c = Sessao();
    Abre(*c, conta, 0);
    for (const ListaGuia& l : ListasGuia()) {
      for (const auto& [tipo, botao] : l.botoes) {
        if (tipos.find(tipo) == std::string::npos) continue;
        SCOPED_TRACE(botao);
        Clica(*c, botao);
        ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgLista") && c->Text("lblResultado") == "aberto"; }));
        std::string titulo;
        Lista linhas;
        c->Run([&] {
          TfrmPesq_Lista& f = frmPesq_Lista();
          titulo = f.Caption();
          linhas = f.FLista;
          // Moves to the last row so that btnOk has to take the current one. A picker that
          // returned its first row would fail wherever the list has more than one line.
          f.cdsLista.Last();
        });
        EXPECT_EQ(titulo, l.titulo);
        EXPECT_EQ(linhas, l.linhas);
        if (auto p = palavras.find(botao); p != palavras.end()) {
          ++vistos;
          EXPECT_EQ(titulo, p->second.first);
          EXPECT_NE(std::find(linhas.begin(), linhas.end(), p->second.second), linhas.end());
        }
        Clica(*c, "btnOk");
        // The code is what stands before the ';': a last line "23;Exame" must write 23 to the
        // field.
        const std::string ultimo = l.linhas.back().substr(0, l.linhas.back().find(';'));
        EXPECT_EQ(NoForm(*c, [&](TfrmLancar_Conta&) { return dmOvlu().cdsConta.FieldByName(l.campo).AsString(); }),
                  ultimo);
      }
    }
  }
  // Shows that all the buttons spelled out in palavras were really reached. A renamed button would
  // otherwise drop out of the comparison unnoticed.
  EXPECT_EQ(vistos, palavras.size());
  // Pins the number of lists, so one added or removed has to be accounted for here.
  EXPECT_EQ(ListasGuia().size(), 11u);
}

TEST_F(FaturaConvenio, ProcedureAndTablePickersWriteTheirField) {
  InternacaoFaturaConvenioTest(*b_, 19, "01", 100, 10, 928);
  b_->Executa("INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('AMB92', 'AMB 92')");
  // Listed by description before the suite's '11', so the lookup's first row.
  b_->Executa("INSERT INTO TISS_MOTIVO_SAIDA (CD_TISS_MOTIVO_SAIDA, DE_TISS_MOTIVO_SAIDA) VALUES ('41', 'OBITO')");
  {
    SCOPED_TRACE("the requested procedure, searched on the insurer's professional table");
    auto c = Sessao();
    Abre(*c, 928, 0);
    Clica(*c, "btnBusca_Procedimento_Solicitado");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("cmbTabela"); }));
    // AMB92 comes from CD_TAB_PROF of insurer 10, the insurer of account 928, and is already
    // chosen when the search opens.
    EXPECT_EQ(c->Text("cmbTabela"), "AMB92");
    EXPECT_EQ(NoForm(*c, [](TfrmLancar_Conta&) { return frmPesq_Procedimento_Geral().vModalidade; }), "H");
    Clica(*c, "btnPesquisa");
    // The OK button stays disabled until the search has brought a row, so the click has to wait
    // for it. Its id is btnok here and btnOk in the lookup of the next scope.
    ASSERT_TRUE(c->WaitFor([&] { return c->Prop("btnok", "disabled") != true; }));
    Clica(*c, "btnok");
    EXPECT_EQ(NoForm(*c,
                     [](TfrmLancar_Conta&) {
                       TClientDataSet& conta = dmOvlu().cdsConta;
                       // One choice writes two fields: the procedure's id, 11, and its code,
                       // 31010010.
                       return conta.FieldByName("ID_PROCED").AsString() + " " + conta.FieldByName("CD_PROCED").AsString();
                     }),
              "11 31010010");
  }
  {
    SCOPED_TRACE("the exit motive from its table");
    auto c = Sessao();
    Abre(*c, 928, 0);
    Clica(*c, "btnBusca_Motivo_Saida");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNovo"); }));
    Clica(*c, "btnPesquisa");
    ASSERT_TRUE(c->WaitFor([&] { return c->Prop("btnOk", "disabled") != true; }));
    Clica(*c, "btnOk");
    EXPECT_EQ(NoForm(*c,
                     [](TfrmLancar_Conta&) {
                       return dmOvlu().cdsConta.FieldByName("CD_TISS_MOTIVO_SAIDA").AsString();
                     }),
              "41");
  }
}

TEST_F(FaturaConvenio, TotalizaContaSumsExactly) {
  InternacaoFaturaConvenioTest(*b_, 10, "01", 100, 10, 915);
  auto c = Sessao();
  Abre(*c, 915, 0);
  // The parts are typed with a decimal comma and the total is parsed with a point. The first case
  // gives 10.00 + 0 + 2.50 = 12.50. The second, 0.10 + 0.20, must equal 0.30 exactly, which a sum
  // in binary floating point does not give.
  struct Caso {
    std::vector<std::pair<std::string, std::string>> totais;
    std::string total;
  } casos[] = {
      {{{"TOTAL_PROCEDIMENTO", "10,00"}, {"TOTAL_DIARIA", "0"}, {"TOTAL_TAXAS", "2,50"}}, "12.50"},
      {{{"TOTAL_PROCEDIMENTO", "0,10"}, {"TOTAL_ALUGUEL", "0,20"}}, "0.30"},
  };
  for (const Caso& k : casos) {
    // Clears all eight parts before each case, since the account stays open between them: the 2,50
    // of TOTAL_TAXAS would otherwise be added to the second total. It also leaves most parts null,
    // and a null part must count as nothing.
    Define(*c, {{"TOTAL_PROCEDIMENTO", ""}, {"TOTAL_DIARIA", ""}, {"TOTAL_TAXAS", ""}, {"TOTAL_MEDICAMENTO", ""},
                {"TOTAL_MATERIAL", ""}, {"TOTAL_GASES", ""}, {"TOTAL_HONORARIO", ""}, {"TOTAL_ALUGUEL", ""}});
    Define(*c, k.totais);
    EXPECT_EQ(NoForm(*c,
                     [](TfrmLancar_Conta& f) {
                       f.TotalizaConta();
                       return dmOvlu().cdsConta.FieldByName("TOTAL_GERAL").AsDecimal();
                     }),
              *Decimal::Parse(k.total));
  }
}

// Account 916 is saved twice, to see its CIH row created and then updated. The others each vary
// one condition for writing that row: 917 and 918 through the patient, 919 and 920 through the
// procedures of the sheet. The account itself must be saved in every case.
TEST_F(FaturaConvenio, SaveWritesAccountAndCihRowInOneTransaction) {
  InternacaoFaturaConvenioTest(*b_, 11, "01", 100, 10, 916);
  InternacaoFaturaConvenioTest(*b_, 12, "01", 101, 10, 917);  // the patient's postal code is only "-"
  InternacaoFaturaConvenioTest(*b_, 13, "01", 102, 10, 918);  // the patient's own insurer is another
  b_->Executa("INSERT INTO CIH (CD_CIH, ID_INTERNACAO, APRESENTACAO, CD_GUIA_SOLICITACAO) VALUES (90000, 12, '01/2020', "
              "'VELHA')");
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
              "VALUES (1, 53, 100, '2024-03-05', 10)");
  b_->Executa(Conta(919, "NFICHA=53", 100, 10));  // no procedure of record type 02 on the sheet
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
              "VALUES (1, 54, 100, '2024-03-05', 10)");
  b_->Executa("INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 54, 1, '0301010072')");
  b_->Executa(Conta(920, "NFICHA=54", 100, 10));
  // Saves one account in a session of its own and returns the last message. Each call fills
  // everything again and then sets the month, so a second call on the same account differs from
  // the first in APRESENTACAO alone.
  auto salva = [&](int conta, const std::string& mes) {
    auto c = Sessao();
    Abre(*c, conta, 1);
    Completa(*c);
    Define(*c, {{"APRESENTACAO", mes}});
    Clica(*c, "btnSalvar");
    EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    return UltimaMensagemDaSessao(*c);
  };
  EXPECT_EQ(salva(916, "03/2024"), "Conta  916  salva com sucesso!");
  EXPECT_EQ(b_->Linhas("SELECT ID_INTERNACAO || ':' || APRESENTACAO || ':' || CD_GUIA_SOLICITACAO FROM CIH WHERE "
                       "ID_INTERNACAO = 11"),
            Lista{"11:03/2024:G-1"});
  // Keeps the key given by the first save. The second must come back with the same CD_CIH and the
  // new month, as an update: a second row would make the list longer and fail the comparison.
  const Lista cih = b_->Linhas("SELECT CD_CIH FROM CIH WHERE ID_INTERNACAO = 11");
  EXPECT_EQ(salva(916, "04/2024"), "Conta  916  salva com sucesso!");
  EXPECT_EQ(b_->Linhas("SELECT CD_CIH || ':' || APRESENTACAO FROM CIH WHERE ID_INTERNACAO = 11"),
            Lista{cih.at(0) + ":04/2024"});
  EXPECT_EQ(b_->Linhas("SELECT APRESENTACAO FROM CONTAS WHERE CD_CONTA = 916"), Lista{"04/2024"});
  // Patient 101 has "-" as postal code, so the CIH row already there is not touched and keeps
  // 01/2020 and VELHA.
  salva(917, "03/2024");
  EXPECT_EQ(b_->Linhas("SELECT APRESENTACAO || ':' || CD_GUIA_SOLICITACAO FROM CIH WHERE ID_INTERNACAO = 12"),
            Lista{"01/2020:VELHA"});
  salva(918, "03/2024");
  salva(919, "03/2024");
  salva(920, "03/2024");
  // Of admission 13 and sheets 53 and 54, only sheet 54 gets a row: its procedure 0301010072 has
  // register 02 in PR. Its ID_INTERNACAO is null and COALESCE turns it into 0, hence "0:54".
  EXPECT_EQ(b_->Linhas("SELECT COALESCE(ID_INTERNACAO, 0) || ':' || COALESCE(NFICHA, 0) FROM CIH WHERE "
                       "ID_INTERNACAO IN (13) OR NFICHA IN (53, 54) ORDER BY 1"),
            Lista{"0:54"});
  EXPECT_EQ(b_->Linhas("SELECT APRESENTACAO FROM CONTAS WHERE CD_CONTA IN (917, 918, 919, 920)"),
            (Lista{"03/2024", "03/2024", "03/2024", "03/2024"}));
  // DISTINCT makes the check independent of how many log rows the saves wrote. It asks only that
  // both tables appear.
  const Lista log = b_->Linhas("SELECT DISTINCT TABELA FROM LOG WHERE TABELA IN ('CONTAS', 'CIH') ORDER BY 1", true);
  EXPECT_EQ(log, (Lista{"CIH", "CONTAS"}));
}

// Admission 14 is the one the CIH trigger refuses. The account row could be written on its own, so
// its month still being null after the failure shows that both writes share one transaction.
TEST_F(FaturaConvenio, RefusedSaveKeepsTheAccountOpenAndAChangeSavesItOnce) {
  InternacaoFaturaConvenioTest(*b_, 14, "01", 100, 10, 921);
  b_->Executa("INSERT INTO RECUSAS (TABELA) VALUES ('CIH')");
  auto c = Sessao();
  Abre(*c, 921, 1);
  Completa(*c);
  Define(*c, {{"APRESENTACAO", "05/2024"}, {"INDICACAO_CLINICA", "DOR"}});
  const size_t antes = MensagensDaSessao(*c).size();
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
  // Looks through every message, not just the last: a success message shown before the error would
  // be wrong too.
  for (const std::string& m : MensagensDaSessao(*c)) EXPECT_EQ(m.find("salva com sucesso"), std::string::npos) << m;
  EXPECT_EQ(b_->Linhas("SELECT COALESCE(APRESENTACAO, '-') FROM CONTAS WHERE CD_CONTA = 921"), Lista{"-"});
  EXPECT_TRUE(b_->Linhas("SELECT CD_CIH FROM CIH WHERE ID_INTERNACAO = 14").empty());
  // After the refusal the form must still hold what was typed, in edit state, with its tab visible
  // and btnExcluir enabled, so that the user can simply try again.
  const Lista aberta = NoForm(*c, [](TfrmLancar_Conta& f) {
    TClientDataSet& conta = dmOvlu().cdsConta;
    return Lista{Estado(conta.State()), conta.FieldByName("APRESENTACAO").AsString(),
                 conta.FieldByName("INDICACAO_CLINICA").AsString(), f.btnExcluir->Enabled() ? "excluir" : "-",
                 f.tsInternacao->TabVisible() ? "aba" : "-"};
  });
  EXPECT_EQ(aberta, (Lista{Estado(data::dsEdit), "05/2024", "DOR", "excluir", "aba"}));
  EXPECT_EQ(c->Text("lblResultado"), "aberto");
  b_->Executa("DELETE FROM RECUSAS");
  // Nothing is typed again before this click. The values kept from the refused save have to reach
  // the database, and the CIH query below must find exactly one row.
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Conta  921  salva com sucesso!");
  EXPECT_EQ(b_->Linhas("SELECT APRESENTACAO || ':' || INDICACAO_CLINICA FROM CONTAS WHERE CD_CONTA = 921"),
            Lista{"05/2024:DOR"});
  EXPECT_EQ(b_->Linhas("SELECT APRESENTACAO FROM CIH WHERE ID_INTERNACAO = 14"), Lista{"05/2024"});
}

TEST_F(FaturaConvenio, DeleteRemovesLaunchesAndAccountTogetherAndLeavesTheCihRow) {
  InternacaoFaturaConvenioTest(*b_, 15, "01", 100, 10, 922);
  // Takes the highest key plus 1000, which keeps clear of the keys that saves in other tests have
  // used. COALESCE covers an empty CIH table, as when this test runs alone.
  b_->Executa("INSERT INTO CIH (CD_CIH, ID_INTERNACAO, APRESENTACAO) SELECT COALESCE(MAX(CD_CIH), 0) + 1000, 15, "
              "'02/2024' FROM CIH");
  for (int item : {1001, 1002, 1003, 2001, 2002})
    b_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL) VALUES (922, " +
                std::to_string(item) + ", 11, 1)");
  // An other expense with neither procedure nor product: no grid shows it, the delete takes it too.
  b_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, QTD_REAL) VALUES (922, 2003, 1)");
  // The trigger refuses only item 2002, so the other launches could be deleted. Finding all six
  // items afterwards shows that the delete is undone as a whole.
  b_->Executa("INSERT INTO RECUSAS (TABELA) VALUES ('CONTAS_LANCTOS')");
  const std::string lancamentos = "SELECT CD_ITEM FROM CONTAS_LANCTOS WHERE CD_CONTA = 922 ORDER BY CD_ITEM";
  auto c = Sessao();
  Abre(*c, 922, 1);
  EXPECT_EQ(test::Coluna(*c, [&]() -> TClientDataSet& { return frmLancar_Conta().cdsContaLan; }, "CD_ITEM"),
            (Lista{"1001", "1002", "1003"}));
  EXPECT_EQ(test::Coluna(*c, [&]() -> TClientDataSet& { return frmLancar_Conta().cdsContaOut; }, "CD_ITEM"),
            (Lista{"2001", "2002"}));
  // A change that is not saved yet. It must survive the failed delete, which therefore cannot
  // simply reload the account from the database.
  Define(*c, {{"INDICACAO_CLINICA", "ANTES"}});
  Clica(*c, "btnExcluir");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "Deseja Realmente Excluir esta Conta? Esta conta não poderá ser recuperada após a exclusão!");
  const size_t antes = MensagensDaSessao(*c).size();
  Clica(*c, "btnSim");
  ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
  EXPECT_NE(UltimaMensagemDaSessao(*c), "Conta excluída com sucesso!");
  EXPECT_EQ(b_->Linhas(lancamentos), (Lista{"1001", "1002", "1003", "2001", "2002", "2003"}));
  EXPECT_EQ(b_->Linhas("SELECT CD_CONTA FROM CONTAS WHERE CD_CONTA = 922"), Lista{"922"});
  // After the failed delete the form must be as before it: account in edit with ANTES still there,
  // three and two launches back in their datasets, and no pending deletions in cdsContaOut, which
  // a later save would otherwise send.
  const Lista restaurada = NoForm(*c, [](TfrmLancar_Conta& f) {
    TClientDataSet& conta = dmOvlu().cdsConta;
    return Lista{Estado(conta.State()), conta.FieldByName("INDICACAO_CLINICA").AsString(),
                 std::to_string(f.cdsContaLan.RecordCount()), std::to_string(f.cdsContaOut.RecordCount()),
                 std::to_string(f.cdsContaLan.Tag), std::to_string(f.cdsContaOut.ChangeCount())};
  });
  // The item counter is back to what the opened launches gave (1003), not the mass delete's -99.
  EXPECT_EQ(restaurada, (Lista{Estado(data::dsEdit), "ANTES", "3", "2", "3", "0"}));
  b_->Executa("DELETE FROM RECUSAS");
  Clica(*c, "btnExcluir");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
  Clica(*c, "btnSim");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Conta excluída com sucesso!");
  EXPECT_TRUE(b_->Linhas(lancamentos).empty());
  EXPECT_TRUE(b_->Linhas("SELECT CD_CONTA FROM CONTAS WHERE CD_CONTA = 922").empty());
  EXPECT_EQ(b_->Linhas("SELECT APRESENTACAO FROM CIH WHERE ID_INTERNACAO = 15"), Lista{"02/2024"});
}

// The four datasets are shared by the whole session, so another form may be holding a row in them
// while the account form works. The test loads each with a row unrelated to the accounts used,
// leaves an edit pending, and expects state, key and edited value to be the same after cancel,
// save and delete.
TEST_F(FaturaConvenio, DatasetsOtherFormsHoldAreLeftAsTheyWere) {
  InternacaoFaturaConvenioTest(*b_, 16, "02", 100, 10, 923);
  InternacaoFaturaConvenioTest(*b_, 17, "01", 101, 30, 924);  // the rows the other forms hold
  b_->Executa("INSERT INTO CIH (CD_CIH, ID_INTERNACAO, APRESENTACAO) SELECT COALESCE(MAX(CD_CIH), 0) + 1000, 17, "
              "'01/2024' FROM CIH");
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
              "VALUES (1, 55, 100, '2024-03-05', 10)");
  b_->Executa(Conta(925, "NFICHA=55", 100, 10));
  b_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (2, 75, 100, '2024-03-05', 10)");
  b_->Executa(Conta(926, "NSADT=75", 100, 10));
  auto c = Sessao();
  // Each held on another row with a change not yet saved.
  c->Run([] {
    TdmOvlu& o = dmOvlu();
    Tdm& d = dm();
    // Loads one row through cdsGet_Data into the given dataset and puts it in edit. cdsGet_Data is
    // reused by each call, so its command and parameters are replaced before every load.
    auto le = [&](TClientDataSet& ds, const std::string& sql, const char* campo, Variant chave) {
      d.cdsGet_Data.CommandText = sql;
      d.cdsGet_Data.Params = {{campo, chave}};
      d.OpenSetDataTo(d.cdsGet_Data, ds);
      ds.Edit();
    };
    le(o.cdsInterna, TInternacao::Classe().Get_SQL(kSGBD, 2), "ID_INTERNACAO", Variant(17));
    o.cdsInterna.FieldByName("CAT").SetAsString("PENDENTE");
    le(o.cdsConv, TConvenios::Classe().Get_SQL(kSGBD, 2), "CD_CONVENIO", Variant(30));
    o.cdsConv.FieldByName("NOME").SetAsString("PENDENTE");
    le(o.cdsCIH, TCih::Classe().Get_SQL(kSGBD, 3), "ID_INTERNACAO", Variant(17));
    o.cdsCIH.FieldByName("APRESENTACAO").SetAsString("09/2099");
    le(d.cdsPaciente, TCadsocial::Classe().Get_SQL(kSGBD, 2), "NMATRICULA", Variant(101));
    d.cdsPaciente.FieldByName("NOME").SetAsString("PENDENTE");
  });
  // Takes one line per dataset with its name, state, key and edited field. A dataset that was
  // reloaded, posted or cancelled would differ in at least one of them.
  auto retrato = [&] {
    Lista v;
    c->Run([&] {
      TdmOvlu& o = dmOvlu();
      auto linha = [&](TClientDataSet& ds, const char* chave, const char* campo) {
        v.push_back(ds.Name + " " + Estado(ds.State()) + " " + ds.FieldByName(chave).AsString() + " " +
                    ds.FieldByName(campo).AsString());
      };
      linha(o.cdsInterna, "ID_INTERNACAO", "CAT");
      linha(o.cdsConv, "CD_CONVENIO", "NOME");
      linha(o.cdsCIH, "ID_INTERNACAO", "APRESENTACAO");
      linha(dm().cdsPaciente, "NMATRICULA", "NOME");
    });
    return v;
  };
  const Lista antes = retrato();
  ASSERT_EQ(antes.size(), 4u);
  // One account of each kind, as each kind reads a different attendance. The delete comes last
  // because it removes the account that the two earlier rounds open.
  for (int conta : {923, 925, 926}) {
    SCOPED_TRACE(conta);
    Abre(*c, conta, 1);
    Clica(*c, "btnCancelar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    Abre(*c, conta, 1);
    Completa(*c);
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Conta  " + std::to_string(conta) + "  salva com sucesso!");
    Abre(*c, conta, 1);
    Clica(*c, "btnExcluir");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    Clica(*c, "btnSim");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Conta excluída com sucesso!");
    EXPECT_EQ(retrato(), antes);
  }
  // The pending PENDENTE in the insurer's name must not have been sent along with any of the
  // saves.
  EXPECT_EQ(b_->Linhas("SELECT NOME FROM CONVENIOS WHERE CD_CONVENIO = 30"), Lista{"LIVRE"});
}

TEST_F(FaturaConvenio, CheckedPrintOpensTheMirrorOfTheSavedAccount) {
  InternacaoFaturaConvenioTest(*b_, 18, "01", 100, 10, 927);
  auto c = Sessao(true);
  // The variable is global to the test program and not tied to a session, so it is emptied first
  // and what is read later can only come from this run.
  g_espelhoFaturaConvenioTest.clear();
  Abre(*c, 927, 1);
  // Set explicitly instead of relying on the stored choice, which another test changes for the
  // same user.
  c->Run([] { frmLancar_Conta().cxImprimir->SetChecked(true); });
  Completa(*c);
  const size_t antes = MensagensDaSessao(*c).size();
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnFechaEspelho"); }));
  // The first two parts are the range of accounts, which starts and ends at the one just saved.
  // The third is the Tag the mirror form was given.
  EXPECT_EQ(g_espelhoFaturaConvenioTest, "927|927|1");
  // With printing checked the mirror takes the place of the success message, so the count has not
  // moved since before the click.
  EXPECT_EQ(MensagensDaSessao(*c).size(), antes);
  Clica(*c, "btnFechaEspelho");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
}

}  // namespace
}  // namespace orv
