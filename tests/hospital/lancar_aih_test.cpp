// The AIH entry form driven through the session protocol on a fresh embedded database holding real
// SIGTAP rows: the opening and its chooser, the header's exit checks, the authorised procedures, the
// save's checks and questions, principal first, failed saves, cancel and delete.
#include <gtest/gtest.h>

#include <algorithm>

#include "billing/u_dm_ovlu.h"
#include "hospital/f_lancar_fatura_aih.h"
#include "hospital/f_registro_nascimento.h"
#include "hospital/f_seleciona_aih_apresentacao.h"
#include "platform/web/grid.h"
#include "shell/u_dm_principal.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tests/hospital/aih_teste.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Stores admissions straight in the database, opens them by code through a small host form and
// acts on the entry form as a browser would. Results are checked in three places: the session's
// messages, the form and datasets inside Run, and the stored rows. The usual path is Abre, Define,
// a click, then a wait for lblResultado, which reads "fechado" once the form has closed and
// "aberto" while it stays. Stored rows are read after that wait, because the session works on its
// own while the test goes on.
class LancarAIH : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string motivo;
    b_ = test::BancosAIH(motivo);
    if (!b_) GTEST_SKIP() << motivo;
  }

  // Unit 1 is made current before the host form opens an admission; tests that expect a chooser or
  // a refusal start here, since Abre expects the entry form to appear.
  std::unique_ptr<TestClient> Sessao() {
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    return c;
  }
  // Opens the admission code on a fresh session; the form is showing when it returns.
  std::unique_ptr<TestClient> Abre(int codigo) {
    // A new session for each call means nothing typed carries over from an earlier one; stored
    // rows do.
    auto c = Sessao();
    Clica(*c, "btnAbre", {{"edInternacao", std::to_string(codigo)}});
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded with the
    // last message and whether the host form is still there.
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }))
        << UltimaMensagemDaSessao(*c) << " " << c->Has("btnAbre");
    c->WaitIdle();
    return c;
  }
  // Sets admission fields on the session's worker, as typing them would.
  static void Define(TestClient& c, const std::vector<std::pair<std::string, std::string>>& campos) {
    // No exit event is sent, so the controls' exit checks stay quiet until Sai or a save sets them
    // off.
    c.Run([&] {
      TClientDataSet& adm = dmOvlu().cdsInterna;
      // A row already in edit is left as it is, so several calls add up to one pending change.
      // Nothing is posted here.
      if (adm.State() == data::dsBrowse) adm.Edit();
      for (const auto& [campo, valor] : campos) {
        // An empty string in the list stands for null, which lets a case take back a value that is
        // already there.
        if (valor.empty())
          adm.FieldByName(campo).Clear();
        else
          adm.FieldByName(campo).SetAsString(valor);
      }
    });
  }
  static std::string Campo(TestClient& c, const std::string& campo) {
    std::string v;
    c.Run([&] {
      TClientDataSet& adm = dmOvlu().cdsInterna;
      // The marker tells an admission that never opened from one whose field is blank.
      v = adm.Active() && !adm.IsEmpty() ? adm.FieldByName(campo).AsString() : "(fechado)";
    });
    return v;
  }
  // Every header field a save asks for, filled and valid.
  void Completa(TestClient& c) {
    // April is valid because the discharge falls in 03/2025 and the presentation has to be later.
    // The principal procedure is left out: the opened row already has one, which a case must clear
    // to be asked for it.
    Define(c, {{"APRESENTACAO", "04/2025"},
               {"AIH", "2612100000015"},
               {"CD_MODALIDADE", "02"},
               {"CD_CID_PRINC", "K650"},
               {"CD_CARATER_INTERNA", "01"}});
  }
  static std::string UltimoFoco(TestClient& c) {
    std::string id;
    // Later focus operations overwrite earlier ones, so the result is where the cursor ended up;
    // it is empty if no focus was ever sent.
    for (const auto& op : c.Ops())
      if (op.value("op", "") == "focus") id = op.value("id", "");
    return id;
  }
  static std::string AbaAtiva(TestClient& c) {
    std::string nome;
    c.Run([&] { nome = frmLancar_AIH().pcInternacao->ActivePage()->Name(); });
    return nome;
  }
  // Leaves the control without changing its text, so the exit check judges the value Define put in
  // the row.
  static void Sai(TestClient& c, const std::string& controle) {
    c.Send(c.Id(controle), "exit");
    c.WaitIdle();
  }
  // Answers the question on screen.
  static void Responde(TestClient& c, bool sim) {
    // The question comes up while the session is still handling the click, so its button is waited
    // for. Where a second question follows, the caller calls this again.
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnSim"); }));
    Clica(c, sim ? "btnSim" : "btnNão");
    c.WaitIdle();
  }
  std::string Linha(const std::string& sql) {
    const Lista l = b_->Linhas(sql);
    // "(nenhuma)" means no row came back; the queries themselves turn a null column into "-", so
    // the two cases stay apart.
    return l.empty() ? "(nenhuma)" : l.front();
  }

  BancosTabelas* b_ = nullptr;
};

// Covers the three outcomes of opening a code: straight to the form, through the chooser, or
// refused.
TEST_F(LancarAIH, OpensOnePresentationWithItsDefaultsAndTheChooserForTwo) {
  test::Internacao(*b_, 1, 5001);
  // The only row is numbered 3 on purpose: the Tag checked below must be 3, the item number, and
  // not 1, the number of rows.
  b_->Executa("INSERT INTO INTER_PROCED_AUTORIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED) VALUES (1, 3, " +
              test::IdProced(*b_, "0407040161") + ")");
  {
    SCOPED_TRACE("one presentation");
    auto c = Abre(5001);
    const Lista formas = c->FormsShown();
    // With one presentation the chooser must not have appeared even for a moment, so the list of
    // forms shown is searched, not just the screen.
    EXPECT_EQ(std::count(formas.begin(), formas.end(), "frmSeleciona_Aih_Apresentacao"), 0);
    EXPECT_EQ(Campo(*c, "CD_MODALIDADE"), "02");
    EXPECT_EQ(Campo(*c, "CD_AUDITOR"), "900");
    EXPECT_EQ(Campo(*c, "MEDICO_AUDITOR"), "DRA AUDITORA");
    EXPECT_EQ(Campo(*c, "INFEC_HOSP"), "N");
    // The realised principal was not given, so it is filled from the authorised procedure.
    EXPECT_EQ(Campo(*c, "ID_PROCED_REA"), test::IdProced(*b_, "0407040161"));
    EXPECT_EQ(Campo(*c, "CD_PROCED_REA"), "0407040161");
    EXPECT_EQ(AbaAtiva(*c), "tsInternacao");
    EXPECT_EQ(UltimoFoco(*c), c->Id("dbeAPRESENTACAO"));
    Lista estado;
    c->Run([&] {
      TfrmLancar_AIH& f = frmLancar_AIH();
      // Salvar is enabled and Sair is not, and the AIH can be typed because this is a first
      // presentation.
      estado = {f.edCMPT->Text(), std::to_string(f.cdsIntPAut.Tag), f.cdsIntPAut.FieldByName("CD_PROCED").AsString(),
                f.btnSalvar->Enabled() ? "salvar" : "-", f.btnSair->Enabled() ? "sair" : "-",
                dynamic_cast<web::InputControl*>(f.Controle("AIH"))->ReadOnly() ? "aih fixa" : "aih livre"};
    });
    EXPECT_EQ(estado, (Lista{"03/2025", "3", "0407040161", "salvar", "-", "aih livre"}));
  }
  // Ids 2, 3 and 4 share the code 5002. The chooser must count two of them.
  test::Internacao(*b_, 2, 5002, {{"APRESENTACAO", "'04/2025'"}, {"AIH", "'2612100000015'"}});
  test::Internacao(*b_, 3, 5002, {{"APRESENTACAO", "'05/2025'"}, {"AIH", "'2612100000015'"},
                                  {"FLG_REAPRESENTACAO", "'S'"}});
  // An extension is not offered as a presentation, which is why the quantity shown is 2 and not 3.
  test::Internacao(*b_, 4, 5002, {{"FLG_EXTENSAO", "'S'"}});
  {
    SCOPED_TRACE("two presentations, Esc on the second");
    auto c = Sessao();
    Clica(*c, "btnAbre", {{"edInternacao", "5002"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgApresentacoes"); }));
    EXPECT_EQ(c->Text("lblQuantidade"), "Quantidade de apresentações: 2");
    c->Send(c->Id("dbgApresentacoes"), "key", std::to_string(web::kKeyDown), {}, {{"r", "1"}});
    c->WaitIdle();
    // Esc does not give up the opening: it takes the row the cursor is on, so the form comes up
    // with id 3.
    c->Send(c->Id("dbgApresentacoes"), "key", std::to_string(web::kKeyEsc), {}, {{"r", "2"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    EXPECT_EQ(Campo(*c, "ID_INTERNACAO"), "3");
    bool fixa = false;
    c->Run([&] { fixa = dynamic_cast<web::InputControl*>(frmLancar_AIH().Controle("AIH"))->ReadOnly(); });
    // The AIH of a re-presentation is locked, unlike that of the first presentation above.
    EXPECT_TRUE(fixa);
  }
  {
    SCOPED_TRACE("an unknown code");
    auto c = Sessao();
    Clica(*c, "btnAbre", {{"edInternacao", "999999"}});
    EXPECT_TRUE(c->WaitFor([&] { return UltimaMensagemDaSessao(*c) == "Impossível abrir internação!"; }));
    // The refusal must also leave the admission dataset closed or empty.
    EXPECT_EQ(Campo(*c, "ID_INTERNACAO"), "(fechado)");
  }
}

// Each case sets some fields and leaves one control. The cases share one session, so a value set
// by one is still there for the next, and the order of the table matters.
TEST_F(LancarAIH, HeaderExitChecks) {
  // The last digit of the accepted AIH numbers is the first twelve digits modulo 11. For
  // 123456789012 the remainder is 7, so 1234567890127 passes and 1234567890123 is refused.
  test::Internacao(*b_, 10, 5010);
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> campos;
    const char* controle;
    std::string mensagem;  // "" : nothing said
  } casos[] = {
      {"wrong digit", {{"AIH", "1234567890123"}}, "dbeAIH", "Digito verificador da AIH inválido!"},
      {"right digit", {{"AIH", "1234567890127"}}, "dbeAIH", ""},
      {"month 13", {{"APRESENTACAO", "13/2025"}}, "dbeAPRESENTACAO", "Mês de apresentação inválido!"},
      {"month of discharge", {{"APRESENTACAO", "03/2025"}}, "dbeAPRESENTACAO",
       "O mês de apresentação deve ser maior do que a data da alta!"},
      {"month after", {{"APRESENTACAO", "04/2025"}}, "dbeAPRESENTACAO", ""},
      {"same CIDs", {{"CD_CID_PRINC", "K650"}, {"CD_CID_SEC", "K650"}}, "dbeCD_CID_SEC",
       "CID Secundário não pode ser igual o CID Principal!"},
      {"outpatient procedure", {{"ID_PROCED_REA", test::IdProced(*b_, "0301010072")}}, "dbeID_PROCED_REA",
       "Procedimento incompatível com a Modalidade Hospitalar!"},
      {"clinic 02", {{"CD_CLINICA", "02"}, {"ID_PROCED_REA", test::IdProced(*b_, "0407040161")}}, "dbeID_PROCED_REA",
       "Procedimento incompatível com a Especialidade Clínica da Internação!"},
      {"clinic 07", {{"CD_CLINICA", "07"}, {"ID_PROCED_REA", test::IdProced(*b_, "0407040161")}}, "dbeID_PROCED_REA",
       ""},
      {"no clinic rows", {{"CD_CLINICA", "02"}, {"ID_PROCED_REA", test::IdProced(*b_, "0802010040")}},
       "dbeID_PROCED_REA", ""},
      {"exits", {{"NRO_VIVOS", "2"}, {"NRO_ALTAS", "1"}}, "dbeNRO_OBITOS",
       "A quantidade de nascidos Vivos não bate com a quantidade"},
  };
  auto c = Abre(5010);
  // The clinic cases are read together: 0407040161 is refused for clinic 02 and accepted for 07,
  // while 0802010040 passes with the same 02 because it has no clinic rows to conflict with.
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    Define(*c, k.campos);
    // Counted after the fields are set, so that a message can be put down to the exit alone.
    const size_t antes = MensagensDaSessao(*c).size();
    Sai(*c, k.controle);
    const Lista m = MensagensDaSessao(*c);
    // For a silent case the count must stand still; comparing the last text would find a message
    // from an earlier case.
    if (k.mensagem.empty()) {
      EXPECT_EQ(m.size(), antes) << m.back();
      continue;
    }
    ASSERT_GT(m.size(), antes);
    // Compared as a prefix, because the births message goes on beyond the part given in the table.
    EXPECT_EQ(m.back().substr(0, k.mensagem.size()), k.mensagem);
    // A refusal sends the cursor back to the control that was left; the births case is left out of
    // this check.
    if (std::string(k.controle) != "dbeNRO_OBITOS") {
      EXPECT_EQ(UltimoFoco(*c), c->Id(k.controle));
    }
  }
  // The value that was refused stays for the user to mend.
  EXPECT_EQ(Campo(*c, "CD_CLINICA"), "02");
}

// Declared ahead of its definition because the next test uses it. The default argument stands here
// and may not be repeated in the definition.
std::map<std::string, std::string> Valida(const std::string& paciente = "101");

// Adds and removes authorised procedures by button and by key, saves one, and answers No to the
// insurer question.
TEST_F(LancarAIH, AuthorisedProceduresThroughButtonsKeysAndTheInsurerQuestion) {
  // This admission keeps the insurer that has the SUS table; the next one is given insurer 2,
  // which does not.
  test::Internacao(*b_, 20, 5020);
  // The realised principal already given: its default would ask the insurer question of its own.
  test::Internacao(*b_, 21, 5021, {{"CD_CONVENIO", "2"}, {"ID_PROCED_REA", test::IdProced(*b_, "0407040161")}});
  // Returns the rows as "item:code". Walking to the end moves the dataset's cursor, so a call also
  // changes the current row.
  auto lista = [](TestClient& c) {
    Lista v;
    c.Run([&] {
      TClientDataSet& a = frmLancar_AIH().cdsIntPAut;
      for (a.First(); !a.Eof(); a.Next())
        v.push_back(a.FieldByName("ID_ITEM").AsString() + ":" + a.FieldByName("CD_PROCED").AsString());
    });
    return v;
  };
  {
    SCOPED_TRACE("the insurer of the SUS table");
    auto c = Abre(5020);
    Clica(*c, "btnIncluirAut");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmPesq_Procedimento_Geral"); })) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(c->Text("cmbTabela"), "UNIFICADA");
    Clica(*c, "btnPesquisa", {{"cmbCampo", "Código"}, {"edConteudo", "0407040161"}});
    // The OK button stays disabled until the search has a result, so this wait is what makes the
    // click below count.
    ASSERT_TRUE(c->WaitFor([&] { return c->Prop("btnok", "disabled") != true; }));
    Clica(*c, "btnok");
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("frmPesq_Procedimento_Geral"); }));
    EXPECT_EQ(lista(*c), (Lista{"1:0407040161"}));
    // Down on the last row appends another, which "Excluir" drops unsaved.
    c->Send(c->Id("dbgIntPAut"), "key", std::to_string(web::kKeyDown), {}, {{"r", "1"}});
    c->WaitIdle();
    bool inserindo = false;
    // The state shows that Down really appended a row; the row is not posted yet.
    c->Run([&] { inserindo = frmLancar_AIH().cdsIntPAut.State() == data::dsInsert; });
    EXPECT_TRUE(inserindo);
    // Dropping the unposted row must leave the posted one alone, hence the same list as before.
    Clica(*c, "btnExcluirAut");
    EXPECT_EQ(lista(*c), (Lista{"1:0407040161"}));
    // On a posted row the Delete key removes it without asking.
    c->Send(c->Id("dbgIntPAut"), "key", std::to_string(web::kKeyDelete), {}, {{"r", "1"}});
    c->WaitIdle();
    EXPECT_EQ(lista(*c), Lista{});
    // No message in the whole block, so this insurer raised no question about the procedure.
    EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
  }
  {
    SCOPED_TRACE("the row added is written by the save");
    // Every field the save checks is given beforehand, so the added procedure is the change under
    // test and no question gets in the way.
    auto campos = Valida();
    campos["AIH"] = "'2612100000059'";
    campos["ID_PROCED_REA"] = test::IdProced(*b_, "0407040161");
    test::Internacao(*b_, 22, 5022, campos);
    auto c = Abre(5022);
    Clica(*c, "btnIncluirAut");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmPesq_Procedimento_Geral"); }));
    Clica(*c, "btnPesquisa", {{"cmbCampo", "Código"}, {"edConteudo", "0407040161"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Prop("btnok", "disabled") != true; }));
    Clica(*c, "btnok");
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("frmPesq_Procedimento_Geral"); }));
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
    // The first row added to an empty list is stored as item 1.
    EXPECT_EQ(b_->Linhas("SELECT A.ID_ITEM || ':' || P.CD_PROCED FROM INTER_PROCED_AUTORIZADO A JOIN PROCEDIMENTO P ON "
                         "P.ID_PROCED = A.ID_PROCED WHERE A.ID_INTERNACAO = 22"),
              Lista{"1:0407040161"});
  }
  {
    SCOPED_TRACE("an insurer without the SUS table, No");
    auto c = Abre(5021);
    // The row is appended directly, then filled through a grid edit, since it is the edit that has
    // to raise the question.
    c->Run([&] {
      TClientDataSet& a = frmLancar_AIH().cdsIntPAut;
      a.Append();
    });
    const std::string id = test::IdProced(*b_, "0407040161");
    c->Send(c->Id("dbgIntPAut"), "edit", id, {}, {{"r", "0"}, {"f", "ID_PROCED"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c),
              "Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?");
    Responde(*c, false);
    std::string linha;
    // No takes back the id and also the code and description that go with it, so all three read
    // empty.
    c->Run([&] {
      TClientDataSet& a = frmLancar_AIH().cdsIntPAut;
      linha = a.FieldByName("ID_PROCED").AsString() + "|" + a.FieldByName("CD_PROCED").AsString() + "|" +
              a.FieldByName("DE_PROCED").AsString();
    });
    EXPECT_EQ(linha, "||");
  }
}


// The admission the save tests start from: every header field a save asks for already valid.
std::map<std::string, std::string> Valida(const std::string& paciente) {
  // Values are SQL literals, which is why texts carry their own quotes and ids do not. The AIH and
  // the principal procedure are left to the caller. Code 134 keeps the missing-card question away,
  // and a test that wants that question erases it.
  return {{"NMATRICULA", paciente},
          {"APRESENTACAO", "'04/2025'"},
          {"CD_MODALIDADE", "'02'"},
          {"CD_CID_PRINC", "'K650'"},
          {"CD_CARATER_INTERNA", "'01'"},
          {"CD_AUDITOR", "'900'"},
          {"INFEC_HOSP", "'N'"},
          {"FLG_MUDANCA_PROC", "'N'"},
          {"CD_AUTORIZACAO_GESTOR", "'134'"}};
}

// Where a case breaks two fields, the message belongs to the check that runs first. For example,
// with the modality and the principal CID both empty, the modality is reported. Reordering the
// save's checks would break these cases.
TEST_F(LancarAIH, SaveChecksRunInOrderWithTheirTabAndControlAndWriteNothing) {
  test::Internacao(*b_, 30, 5030, {{"NMATRICULA", "100"}});
  struct Caso {
    std::vector<std::pair<std::string, std::string>> campos;  // after every field was made valid
    std::string mensagem, aba, foco;
  } casos[] = {
      {{{"APRESENTACAO", ""}}, "O mês de apresentação é obrigatório!", "tsInternacao", "dbeAPRESENTACAO"},
      {{{"APRESENTACAO", "  /    "}, {"AIH", ""}}, "O mês de apresentação é obrigatório!", "tsInternacao",
       "dbeAPRESENTACAO"},
      {{{"AIH", ""}}, "O número da AIH é obrigatório!", "tsInternacao", "dbeAIH"},
      {{{"AIH", "1234567890123"}, {"APRESENTACAO", "13/2025"}}, "Digito verificador da AIH inválido!",
       "tsInternacao", "dbeAIH"},
      {{{"APRESENTACAO", "13/2025"}, {"CD_MODALIDADE", ""}}, "Mês de apresentação inválido!", "tsInternacao",
       "dbeAPRESENTACAO"},
      {{{"APRESENTACAO", "03/2025"}}, "O mês de apresentação deve ser maior do que a data da alta!", "tsInternacao",
       "dbeAPRESENTACAO"},
      {{{"CD_MODALIDADE", ""}, {"CD_CID_PRINC", ""}}, "A modalidade da internação é obrigatória!", "tsInternacao",
       "dbeCD_MODALIDADE"},
      {{{"ID_PROCED_REA", ""}, {"CD_CID_PRINC", ""}}, "O procedimento principal é obrigatório!", "tsInternacao",
       "dbeID_PROCED_REA"},
      {{{"CD_CID_PRINC", ""}, {"CD_CARATER_INTERNA", ""}}, "O CID principal é obrigatório!", "tsInternacao",
       "dbeCD_CID_PRINC"},
      {{{"CD_CARATER_INTERNA", ""}, {"CD_AUDITOR", "901"}}, "O caráter da internação é obrigatório!", "tsInternacao",
       "dbeCD_CARATER_INTERNA"},
      {{{"CD_AUDITOR", "901"}, {"CD_COBRANCA", "41"}},
       "O auditor deve ser diferente do profissional responsável pela internação !", "tsAutorizacao",
       "dbeCD_AUDITOR"},
      {{{"CD_COBRANCA", "41"}, {"NRO_VIVOS", "2"}}, "O CID do óbito é obrigatório!", "tsInternacao", "dbeCD_CID_MORTE"},
      {{{"NRO_VIVOS", "2"}, {"NRO_ALTAS", "1"}}, "A quantidade de Nascidos não bate com a de Saídas!", "tsParto",
       "dbeNRO_VIVOS"},
  };
  // Every case reopens admission 30 in a new session, which works because no refused save has
  // changed it. A month holding just the mask's blanks counts as missing.
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.mensagem + " " + k.campos.front().first);
    auto c = Abre(5030);
    Completa(*c);
    // Applied after Completa, so these values replace the valid ones.
    Define(*c, k.campos);
    // Starts on a tab that no case expects, so finding the right tab active proves the save
    // switched to it.
    c->Run([] { frmLancar_AIH().pcInternacao->SetActivePage(frmLancar_AIH().tsRealizados); });
    const size_t antes = MensagensDaSessao(*c).size();
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    EXPECT_EQ(AbaAtiva(*c), k.aba);
    EXPECT_EQ(UltimoFoco(*c), c->Id(k.foco));
    // The form must still be open after the refusal.
    EXPECT_EQ(c->Text("lblResultado"), "aberto");
  }
  // Both columns are still null after all the attempts, which shows that none of them wrote.
  EXPECT_EQ(Linha("SELECT COALESCE(AIH, '-') || COALESCE(APRESENTACAO, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 30"),
            "--");
}

// Three questions a save can ask, each in a session of its own: two where Yes stops the save and
// one where No lets it finish.
TEST_F(LancarAIH, SaveQuestionsOfTheCardTheSyphilisTestAndTheCompanion) {
  {
    SCOPED_TRACE("no card: Yes asks for the release and stops, the next save asks nothing");
    auto campos = Valida();
    // Without the release code the missing card is no longer excused, so the save has to ask.
    campos.erase("CD_AUTORIZACAO_GESTOR");
    test::Internacao(*b_, 40, 5040, campos);
    auto c = Abre(5040);
    Define(*c, {{"AIH", "2612100000081"}});
    c->Send(c->Id("btnSalvar"), "click");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    EXPECT_NE(UltimaMensagemDaSessao(*c).find("O CNS do paciente não está informado!"), std::string::npos);
    Responde(*c, true);
    // Yes fills in the code and shows its tab but writes nothing, leaving the user to save again.
    EXPECT_EQ(Campo(*c, "CD_AUTORIZACAO_GESTOR"), "134");
    EXPECT_EQ(AbaAtiva(*c), "tsCritica");
    EXPECT_EQ(Linha("SELECT COALESCE(AIH, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 40"), "-");
    // The release code is now in the row, so this save goes through without a question.
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    EXPECT_EQ(Linha("SELECT AIH || '|' || CD_AUTORIZACAO_GESTOR FROM INTERNACAO WHERE ID_INTERNACAO = 40"),
              "2612100000081|134");
  }
  {
    SCOPED_TRACE("a delivery without the syphilis test asks once, No goes on and saves");
    test::Internacao(*b_, 41, 5041, Valida());
    // The only realised row is a delivery, with no row for procedure 0202031179 beside it.
    b_->Executa("INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO) VALUES (41, 1, " +
                test::IdProced(*b_, "0411010034") + ", 1)");
    auto c = Abre(5041);
    // A remainder of 10 is written as 0: 100000000000 modulo 11 is 10, so this number ends in 0
    // and is accepted.
    Define(*c, {{"AIH", "1000000000000"}});
    c->Send(c->Id("btnSalvar"), "click");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    EXPECT_NE(UltimaMensagemDaSessao(*c).find("O procedimento 0202031179 (VDRL P/ DETECÇÃO DE SIFILIS EM GESTANTE)"),
              std::string::npos);
    Responde(*c, false);
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    int perguntas = 0;
    // Counts the question over the whole session, so asking it again after No would fail the test.
    for (const std::string& m : MensagensDaSessao(*c)) perguntas += m.find("0202031179") != std::string::npos;
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(Linha("SELECT AIH FROM INTERNACAO WHERE ID_INTERNACAO = 41"), "1000000000000");
  }
  {
    SCOPED_TRACE("61 at discharge: Yes puts the companion's daily rate into the entry and stops");
    // Patient 100 is the one aged 61; the default patient of Valida does not bring up this
    // question.
    test::Internacao(*b_, 42, 5042, Valida("100"));
    auto c = Abre(5042);
    Define(*c, {{"AIH", "1234567890127"}});
    c->Send(c->Id("btnSalvar"), "click");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    EXPECT_NE(
        UltimaMensagemDaSessao(*c).find("O procedimento 0802010040 (DIARIA DE ACOMPANHANTE DE IDOSOS C/ PERNOITE)"),
        std::string::npos);
    Responde(*c, true);
    // The procedure field's exit handling looked it up; with no row yet the first-row rule stops it there.
    Lista entrada;
    c->Run([&] {
      TfrmLancar_AIH& f = frmLancar_AIH();
      entrada = {f.edID_PROCED->Text(), f.edCD_PROCED->Text(), f.edQUANTIDADE->Text()};
    });
    EXPECT_EQ(entrada, (Lista{test::IdProced(*b_, "0802010040"), "0802010040", ""}));
    EXPECT_EQ(AbaAtiva(*c), "tsRealizados");
    // The cursor waits in the entry line for the user to complete it; the procedure has not become
    // a realised row.
    EXPECT_EQ(UltimoFoco(*c), c->Id("edCD_SERVICO"));
    EXPECT_EQ(c->Text("lblResultado"), "aberto");
    EXPECT_EQ(Linha("SELECT COALESCE(AIH, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 42"), "-");
  }
}

// Two ways of leaving without a write: saving with no change, and cancelling after one.
TEST_F(LancarAIH, NoChangeClosesWithoutAWriteAndCancelWritesNothing) {
  auto campos = Valida();
  campos["AIH"] = "'2612100000026'";
  // With the principal stored as well, the opening has no default left to fill in, so the save
  // finds nothing changed.
  campos["ID_PROCED_REA"] = test::IdProced(*b_, "0407040161");
  test::Internacao(*b_, 50, 5050, campos);
  const std::string log = "SELECT COUNT(*) FROM LOG WHERE TABELA = 'INTERNACAO'";
  // Taken after the admission was inserted, so anything the insert logged is already in the count.
  const Lista antes = b_->Linhas(log, true);
  {
    auto c = Abre(5050);
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
    EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
  }
  {
    auto c = Abre(5050);
    // A real pending change, so that Cancel has something to throw away.
    Define(*c, {{"NRO_DECL_OBITO", "123"}});
    Clica(*c, "btnCancelar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
  }
  // One comparison covers both sessions: neither the unchanged save nor the cancel may add a log
  // row.
  EXPECT_EQ(b_->Linhas(log, true), antes);
  EXPECT_EQ(Linha("SELECT COALESCE(NRO_DECL_OBITO, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 50"), "-");
}

// The realised rows of an admission as "item:code:quantity", in item order.
Lista Realizados(BancosTabelas& b, int id) {
  // The cast prints the quantity without decimals, so the expected texts can say "1".
  return b.Linhas("SELECT R.ID_ITEM || ':' || P.CD_PROCED || ':' || CAST(R.QTD_ATO AS INTEGER) FROM INTER_PROCED_REALIZADO R JOIN "
                  "PROCEDIMENTO P ON P.ID_PROCED = R.ID_PROCED WHERE R.ID_INTERNACAO = " +
                  std::to_string(id) + " ORDER BY R.ID_ITEM");
}

// Checks that a save moves the principal procedure to item 1 and keeps the others in their order,
// both for rows just typed and for rows already stored.
TEST_F(LancarAIH, PrincipalFirstForNewRowsAndForStoredRows) {
  const std::string principal = test::IdProced(*b_, "0407040161");
  // Aged 61, with the companion's daily rate among the rows.
  auto campos = Valida("100");
  campos["ID_PROCED_REA"] = principal;
  {
    SCOPED_TRACE("new rows");
    test::Internacao(*b_, 60, 5060, campos);
    auto c = Abre(5060);
    Define(*c, {{"AIH", "2612100000037"}});
    c->Run([&] {
      TClientDataSet& rea = dmOvlu().cdsIntPRea;
      // The principal is appended second on purpose. The daily rate is included because patient
      // 100 would otherwise be asked about it and the save would stop.
      for (const char* codigo : {"0202031179", "0407040161", "0802010040"}) {
        rea.Append();
        rea.FieldByName("ID_PROCED").SetAsString(test::IdProced(*b_, codigo));
        rea.Post();
      }
    });
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
    // The principal goes from 2 to 1, the first row from 1 to 2, and the third stays. The quantity
    // of 1 was never typed.
    EXPECT_EQ(Realizados(*b_, 60), (Lista{"1:0407040161:1", "2:0202031179:1", "3:0802010040:1"}));
  }
  {
    SCOPED_TRACE("stored rows saved earlier, one of them changed");
    campos["AIH"] = "'1234567890127'";
    test::Internacao(*b_, 61, 5061, campos);
    const char* codigos[] = {"0202031179", "0407040161", "0802010040"};
    // Each row gets its own professional, 900, 901 and 902, so that a row can be followed after
    // its number changes.
    for (int i = 0; i < 3; ++i)
      b_->Executa("INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, CD_MEDICO) VALUES "
                  "(61, " + std::to_string(i + 1) + ", " + test::IdProced(*b_, codigos[i]) + ", 1, '90" +
                  std::to_string(i) + "')");
    auto c = Abre(5061);
    c->Run([&] {
      TClientDataSet& rea = dmOvlu().cdsIntPRea;
      // Found by item number, as the rows still have their stored order before the save. This is
      // the daily rate, which keeps item 3.
      rea.Locate("ID_ITEM", data::Variant(int64_t{3}));
      rea.Edit();
      rea.FieldByName("QTD_ATO").SetAsInteger(2);
      rea.Post();
    });
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
    // Items 1 and 2 have changed places, though neither was edited, and the new quantity is on
    // item 3.
    EXPECT_EQ(Realizados(*b_, 61), (Lista{"1:0407040161:1", "2:0202031179:1", "3:0802010040:2"}));
    // Each row keeps what it held besides its number.
    EXPECT_EQ(b_->Linhas("SELECT ID_ITEM || ':' || CD_MEDICO FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = 61 "
                         "ORDER BY ID_ITEM"),
              (Lista{"1:901", "2:900", "3:902"}));
  }
}

// Makes the database refuse the update, checks that neither the form nor the tables lost or gained
// anything, then mends the value and saves again.
TEST_F(LancarAIH, FailedSaveKeepsTheFormOpenWithEveryTypedChange) {
  // The exception has to exist before the trigger that names it.
  b_->Executa("CREATE EXCEPTION E_RECUSA_AIH 'recusado pelo teste'");
  // The trigger refuses one particular value only, so the second save can succeed with the trigger
  // still in place.
  b_->Executa("CREATE TRIGGER T_RECUSA_AIH FOR INTERNACAO BEFORE UPDATE AS BEGIN IF (NEW.NRO_DECL_OBITO = 'RECUSA') "
              "THEN EXCEPTION E_RECUSA_AIH; END");
  auto campos = Valida();
  campos["ID_PROCED_REA"] = test::IdProced(*b_, "0407040161");
  test::Internacao(*b_, 70, 5070, campos);
  auto c = Abre(5070);
  Define(*c, {{"AIH", "2612100000048"}, {"NRO_DECL_OBITO", "RECUSA"}});
  c->Run([&] {
    TClientDataSet& aut = frmLancar_AIH().cdsIntPAut;
    // A row in a second table shows whether the failed save is undone as a whole or just in part.
    aut.Append();
    aut.FieldByName("ID_PROCED").SetAsString(test::IdProced(*b_, "0407040161"));
    aut.Post();
  });
  const size_t antes = MensagensDaSessao(*c).size();
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
  EXPECT_EQ(c->Text("lblResultado"), "aberto");
  EXPECT_EQ(Campo(*c, "AIH"), "2612100000048");
  EXPECT_EQ(Campo(*c, "NRO_DECL_OBITO"), "RECUSA");
  Lista estado;
  c->Run([&] {
    TfrmLancar_AIH& f = frmLancar_AIH();
    estado = {std::to_string(f.cdsIntPAut.RecordCount()), std::to_string(static_cast<int>(dmOvlu().cdsInterna.State())),
              f.btnSalvar->Enabled() ? "salvar" : "-"};
  });
  // The admission is still in edit, the typed procedure is still listed and Salvar is enabled
  // again, so the user can go on from here.
  EXPECT_EQ(estado, (Lista{"1", std::to_string(static_cast<int>(data::dsEdit)), "salvar"}));
  EXPECT_EQ(Linha("SELECT COALESCE(AIH, '-') FROM INTERNACAO WHERE ID_INTERNACAO = 70"), "-");
  // The refusal concerned the admission alone, yet the authorised row must not have been stored
  // either.
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM INTER_PROCED_AUTORIZADO WHERE ID_INTERNACAO = 70"), "0");
  // Mended, the same work is saved.
  Define(*c, {{"NRO_DECL_OBITO", "777"}});
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Linha("SELECT AIH || '|' || NRO_DECL_OBITO FROM INTERNACAO WHERE ID_INTERNACAO = 70"),
            "2612100000048|777");
  // Exactly one row: the failed attempt left nothing behind that the second save would have
  // doubled.
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM INTER_PROCED_AUTORIZADO WHERE ID_INTERNACAO = 70"), "1");
}

// The same deletion on two kinds of admission. A first presentation stays as a row without AIH and
// month; a re-presentation disappears. Their procedures go in both cases.
TEST_F(LancarAIH, DeleteKeepsAFirstPresentationWithoutItsAIHAndRemovesARepresentation) {
  const struct {
    int id;
    const char* reapresentacao;
    // Expected row as "id:AIH:month", where "-" is null.
    std::string restante;
    const char* aih;
  } casos[] = {{80, "'N'", "80:-:-", "'2612100000059'"}, {81, "'S'", "(nenhuma)", "'2612100000060'"}};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.id);
    auto campos = Valida();
    campos["AIH"] = k.aih;
    campos["FLG_REAPRESENTACAO"] = k.reapresentacao;
    campos["ID_PROCED_REA"] = test::IdProced(*b_, "0407040161");
    test::Internacao(*b_, k.id, 5000 + k.id, campos);
    const std::string id = std::to_string(k.id);
    b_->Executa("INSERT INTO INTER_PROCED_AUTORIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED) VALUES (" + id + ", 1, " +
                test::IdProced(*b_, "0407040161") + ")");
    b_->Executa("INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO) VALUES (" + id +
                ", 1, " + test::IdProced(*b_, "0407040161") + ", 1)");
    auto c = Abre(5000 + k.id);
    c->Send(c->Id("btnExcluir"), "click");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    // The number in the question is the row's id, for example 80, and not the code 5080 that was
    // typed to open it.
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Deseja excluir o orvalune nº " + id + " ?");
    Responde(*c, true);
    // Deleting asks twice, and both questions need a Yes.
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    Responde(*c, true);
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(Linha("SELECT ID_INTERNACAO || ':' || COALESCE(AIH, '-') || ':' || COALESCE(APRESENTACAO, '-') FROM "
                    "INTERNACAO WHERE ID_INTERNACAO = " + id),
              k.restante);
    // Adds the counts of both procedure tables into one value; RDB$DATABASE is Firebird's one-row
    // table, used to select an expression.
    EXPECT_EQ(Linha("SELECT (SELECT COUNT(*) FROM INTER_PROCED_AUTORIZADO WHERE ID_INTERNACAO = " + id +
                    ") + (SELECT COUNT(*) FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = " + id +
                    ") FROM RDB$DATABASE"),
              "0");
  }
}

// Follows the births from the dialog's controls into the admission row and then into the database.
TEST_F(LancarAIH, BirthsDialogShowsOneTabPerLiveBirthAndTheFormSavesItsValues) {
  auto campos = Valida();
  campos["AIH"] = "'2612100000070'";
  campos["ID_PROCED_REA"] = test::IdProced(*b_, "0407040161");
  test::Internacao(*b_, 90, 5090, campos);
  auto c = Abre(5090);
  Clica(*c, "btnInformacoes");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmRN"); }));
  // Gives the captions of the visible tabs, or an empty list when the whole page control is
  // hidden.
  auto abas = [&] {
    Lista v;
    c->Run([&] {
      TfrmRN& f = frmRN();
      if (!f.pcFilhos->Visible()) return;
      for (web::TabSheet* t : f.tsFilho)
        if (t->TabVisible()) v.push_back(t->Caption());
    });
    return v;
  };
  EXPECT_EQ(UltimoFoco(*c), c->Id("rnPRE_NATAL"));
  // Blank and 0 show no tab, and 7 stops at the five tabs there are. Running 2 after 7 also proves
  // that tabs are hidden again. The last case leaves 2 in the field, which has to agree with the 2
  // discharges typed below or the save would refuse.
  const struct {
    const char* vivos;
    Lista abas;
  } casos[] = {
      {"", {}},
      {"0", {}},
      {"7", {"   Filho 1   ", "   Filho 2   ", "   Filho 3   ", "   Filho 4   ", "   Filho 5   "}},
      {"2", {"   Filho 1   ", "   Filho 2   "}},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.vivos);
    c->Change("rnNRO_VIVOS", k.vivos);
    c->WaitIdle();
    Sai(*c, "rnNRO_VIVOS");
    EXPECT_EQ(abas(), k.abas);
  }
  // Typed into the dialog's controls, which edit the admission row itself.
  for (const auto& [controle, valor] : std::vector<std::pair<std::string, std::string>>{
           {"rnNRO_ALTAS", "2"},
           {"rnPRE_NATAL", "123456789012"},
           {"rnNRO_DECL_NASCTO", "11111"},
           {"rnNRO_DECL_NASCTO2", "22222"},
           {"rnDATA_EMISSAO_RN2", "16/03/2025"}}) {
    c->Change(controle, valor);
    c->WaitIdle();
  }
  // This closes the dialog; the admission form is still open, and its own save follows.
  Clica(*c, "btnSalvarRN");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("frmRN"); }));
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; })) << UltimaMensagemDaSessao(*c);
  // The date typed as 16/03/2025 comes back in the database's text form, 2025-03-16.
  EXPECT_EQ(Linha("SELECT NRO_VIVOS || '|' || NRO_ALTAS || '|' || PRE_NATAL || '|' || NRO_DECL_NASCTO || '|' || "
                  "NRO_DECL_NASCTO2 || '|' || DATA_EMISSAO_RN2 FROM INTERNACAO WHERE ID_INTERNACAO = 90"),
            "2|2|123456789012|11111|22222|2025-03-16");
}

// The deletion is refused halfway, and everything must return: the stored rows, the lists on
// screen and a change typed but never saved.
TEST_F(LancarAIH, FailedDeleteGivesTheFormBackAsItWas) {
  b_->Executa("CREATE EXCEPTION E_RECUSA_EXCLUSAO 'recusado pelo teste'");
  // Tied to admission 82, so deletions of other admissions are not affected.
  b_->Executa("CREATE TRIGGER T_RECUSA_EXCLUSAO FOR INTER_PROCED_REALIZADO BEFORE DELETE AS BEGIN IF "
              "(OLD.ID_INTERNACAO = 82) THEN EXCEPTION E_RECUSA_EXCLUSAO; END");
  auto campos = Valida();
  campos["AIH"] = "'2612100000070'";
  campos["ID_PROCED_REA"] = test::IdProced(*b_, "0407040161");
  test::Internacao(*b_, 82, 5082, campos);
  b_->Executa("INSERT INTO INTER_PROCED_AUTORIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED) VALUES (82, 1, " +
              test::IdProced(*b_, "0407040161") + ")");
  b_->Executa("INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO) VALUES (82, 1, " +
              test::IdProced(*b_, "0407040161") + ", 1)");
  auto c = Abre(5082);
  // An unsaved value that the stored row does not have; it shows whether the form is restored from
  // memory or just read again.
  Define(*c, {{"NRO_DECL_OBITO", "555"}});
  c->Send(c->Id("btnExcluir"), "click");
  Responde(*c, true);
  Responde(*c, true);
  ASSERT_TRUE(c->WaitFor([&] { return UltimaMensagemDaSessao(*c) == "Impossível excluir este registro!"; }))
      << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(c->Text("lblResultado"), "aberto");
  Lista estado;
  c->Run([&] {
    TfrmLancar_AIH& f = frmLancar_AIH();
    TClientDataSet& adm = dmOvlu().cdsInterna;
    // A successful deletion of a first presentation would have blanked the AIH and month, so these
    // two show that the form was put back.
    estado = {adm.FieldByName("AIH").AsString(), adm.FieldByName("APRESENTACAO").AsString(),
              adm.FieldByName("NRO_DECL_OBITO").AsString(), std::to_string(static_cast<int>(adm.State())),
              std::to_string(f.cdsIntPAut.RecordCount()), std::to_string(dmOvlu().cdsIntPRea.RecordCount())};
  });
  // The typed 555 is still pending, the dataset is in edit, and each procedure list has its one
  // row.
  EXPECT_EQ(estado, (Lista{"2612100000070", "04/2025", "555", std::to_string(static_cast<int>(data::dsEdit)), "1",
                           "1"}));
  EXPECT_EQ(Linha("SELECT AIH || ':' || APRESENTACAO FROM INTERNACAO WHERE ID_INTERNACAO = 82"),
            "2612100000070:04/2025");
  // The authorised row was not the one refused, so finding it shows that the whole deletion was
  // undone.
  EXPECT_EQ(Linha("SELECT COUNT(*) FROM INTER_PROCED_AUTORIZADO WHERE ID_INTERNACAO = 82"), "1");
}

// Two lists with different items share one column, so each has to cope with a code that only the
// other one knows.
TEST_F(LancarAIH, BothCritiqueListsEditOneColumnAndKeepACodeOfTheOther) {
  test::Internacao(*b_, 91, 5091);
  auto c = Abre(5091);
  auto listas = [&] {
    Lista v;
    c->Run([&] {
      // The births tab's list is read first, then the critique list; the expected pairs below
      // follow that order.
      for (const char* nome : {"cbCD_AUTORIZACAO_GESTOR_PARTO", "dbeCD_AUTORIZACAO_GESTOR"})
        v.push_back(dynamic_cast<web::ComboBox*>(frmLancar_AIH().FindComponent(nome))->Text());
    });
    return v;
  };
  // A code of the critique list: the births tab's list shows it as it is.
  Define(*c, {{"CD_AUTORIZACAO_GESTOR", "134"}});
  // The critique list knows 134 and shows its full text, while the other falls back to the bare
  // code.
  EXPECT_EQ(listas(), (Lista{"134", "134 - CNS DO PACIENTE"}));
  c->Change("cbCD_AUTORIZACAO_GESTOR_PARTO", "002 - Idade do paciente menor que faixa etária");
  c->WaitIdle();
  // Only the code in front of the text is stored, and now it is the critique list that shows it
  // bare.
  EXPECT_EQ(Campo(*c, "CD_AUTORIZACAO_GESTOR"), "002");
  EXPECT_EQ(listas(), (Lista{"002 - Idade do paciente menor que faixa etária", "002"}));
  c->Change("dbeFLG_MUDANCA_PROC", "Sim");
  c->WaitIdle();
  // The list shows "Sim" but the column holds the letter "S".
  EXPECT_EQ(Campo(*c, "FLG_MUDANCA_PROC"), "S");
}

}  // namespace
}  // namespace orv
