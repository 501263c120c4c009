// The realised procedures' tab of the AIH entry form through the session protocol, on real SIGTAP rows:
// the checks of the procedure field and of "Incluir" in order, the rows typed and their values read back
// after the save, the surgical team's rows, their re-edit and delete, and the quantities refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "billing/u_dm_ovlu.h"
#include "hospital/f_lancar_fatura_aih.h"
#include "shell/u_dm_principal.h"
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
using Campos = std::vector<std::pair<std::string, std::string>>;

// A member of the team dialog: its code field and CBO.
struct Membro {
  // campo is the common ending of the dialog's two controls: "Cirurgiao" stands for edCirurgiao
  // and cboCirurgiao. An empty codigo clears the member.
  std::string campo, codigo, cbo;
};

// A valid AIH number of its own for admission `id`.
std::string Aih(int id) {
  // The twelve digits are followed by their remainder by 11, with 10 written as 0. Id 300 gives
  // 261210000300, remainder 7, so 2612100003007; id 402 gives remainder 10 and so 2612100004020.
  // Different ids give different numbers.
  std::string n = std::to_string(261210000000LL + id);
  int64_t v = std::stoll(n);
  const int resto = static_cast<int>(v % 11);
  return n + std::to_string(resto == 10 ? 0 : resto);
}

// The messages shown, without the age warnings some SIGTAP ranges give (they do not stop a row).
Lista Avisos(TestClient& c) {
  // The callers look at the last message, so an age warning shown after the message they expect
  // would hide it if it stayed in the list.
  Lista v;
  for (const std::string& m : MensagensDaSessao(c))
    if (m.rfind("Idade do Paciente inválida", 0) != 0) v.push_back(m);
  return v;
}

// The database comes from test::BancosAIH and is not built by the fixture, so rows may outlast a
// test. For this reason each admission made here has an id of its own, and a test that changes the
// reference tables has to undo it.
class RealizadosAIH : public ::testing::Test {
 protected:
  // Without a database the test is skipped with the reason given, and its body does not run. Past
  // this point b_ is not null.
  void SetUp() override {
    std::string motivo;
    b_ = test::BancosAIH(motivo);
    if (!b_) GTEST_SKIP() << motivo;
  }
  // A fresh admission `id` (code 6000 + id) with its principal procedure, opened on the tab.
  std::unique_ptr<TestClient> Abre(int id, const std::string& principal, const std::string& clinica = "'01'") {
    // The values are pieces of SQL, not plain text: a string carries its own quotes, as "'01'"
    // does, while the procedure's id goes in as it comes. A caller that passes another clinic has
    // to keep the inner quotes.
    test::Internacao(*b_, id, 6000 + id,
                     {{"ID_PROCED_REA", test::IdProced(*b_, principal)},
                      {"CD_CLINICA", clinica},
                      {"APRESENTACAO", "'04/2025'"},
                      {"AIH", "'" + Aih(id) + "'"},
                      {"CD_MODALIDADE", "'02'"},
                      {"CD_CID_PRINC", "'K650'"},
                      {"CD_CARATER_INTERNA", "'01'"},
                      {"CD_AUDITOR", "'900'"},
                      {"CD_AUTORIZACAO_GESTOR", "'134'"}});
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edInternacao", std::to_string(6000 + id)}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); })) << UltimaMensagemDaSessao(*c);
    c->WaitIdle();
    return c;
  }
  // Change sets the text and does not count as leaving the field, so the checks bound to the exit
  // need this event.
  static void Sai(TestClient& c, const std::string& controle) {
    c.Send(c.Id(controle), "exit");
    c.WaitIdle();
  }
  // Types the procedure code and leaves the field.
  static void Procedimento(TestClient& c, const std::string& codigo) {
    c.Change("edID_PROCED", codigo);
    Sai(c, "edID_PROCED");
  }
  // Types the fields (leaving the professional when given) and presses "Incluir".
  static void Inclui(TestClient& c, const Campos& campos) {
    // Only the professional's field is left after typing. The other fields keep what was typed
    // until "Incluir" reads them.
    for (const auto& [campo, valor] : campos) {
      c.Change(campo, valor);
      if (campo == "edCD_MEDICO") Sai(c, campo);
    }
    Clica(c, "btnIncluirRea");
    c.WaitIdle();
  }
  // Fills the team dialog on screen and presses its "Salvar".
  static void Equipe(TestClient& c, const std::vector<Membro>& membros) {
    // A failing ASSERT returns from this helper and not from the test, so the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The same holds for Salva and Responde.
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnSalvarEquipe"); })) << UltimaMensagemDaSessao(c);
    // Members that are not listed keep what the dialog shows, which may come from the stored team
    // or from the last one entered. A test that wants a field empty has to pass it with an empty
    // code.
    for (const Membro& m : membros) {
      c.Change("ed" + m.campo, m.codigo);
      Sai(c, "ed" + m.campo);
      c.Change("cbo" + m.campo, m.cbo);
    }
    Clica(c, "btnSalvarEquipe");
    // The dialog going away is the sign that its "Salvar" was accepted. The grid is changed after
    // that, hence the further wait.
    ASSERT_TRUE(c.WaitFor([&] { return !c.Has("btnSalvarEquipe"); })) << UltimaMensagemDaSessao(c);
    c.WaitIdle();
  }
  // The rows in the dataset as "code|role|doctor|points|SH|SP", amounts as the dataset holds them.
  static Lista Linhas(TestClient& c) {
    // The walk runs on the session's worker and leaves the dataset's cursor at the end, so a test
    // that then acts on a certain row has to position it first. Rescaling to four places makes 40
    // read "40.0000" whatever scale the field holds.
    Lista v;
    c.Run([&] {
      TClientDataSet& rea = dmOvlu().cdsIntPRea;
      for (rea.First(); !rea.Eof(); rea.Next())
        v.push_back(rea.FieldByName("CD_PROCED").AsString() + "|" + rea.FieldByName("CD_EQUIPE").AsString() + "|" +
                    rea.FieldByName("CD_MEDICO").AsString() + "|" + rea.FieldByName("PTOS_SP").AsString() + "|" +
                    rea.FieldByName("TOTAL_SH").AsDecimal().Rescale(4).ToString() + "|" +
                    rea.FieldByName("TOTAL_SP").AsDecimal().Rescale(4).ToString());
    });
    return v;
  }
  static std::string UltimoFoco(TestClient& c) {
    std::string id;
    for (const auto& op : c.Ops())
      if (op.value("op", "") == "focus") id = op.value("id", "");
    return id;
  }
  // The stored rows of admission `id` in item order, with the six amounts.
  Lista Gravados(int id) {
    // In SQL a NULL joined with || makes the whole text NULL, so the columns that may be empty
    // (role, CBO, competence) pass through COALESCE. Ordering by ID_ITEM lets the result be
    // compared with the grid's order.
    return b_->Linhas(
        "SELECT P.CD_PROCED || '|' || COALESCE(R.CD_EQUIPE, '') || '|' || R.CD_MEDICO || '|' || CAST(R.PTOS_SP AS INTEGER) || '|' || "
        "CAST(R.QTD_ATO AS INTEGER) || '|' || R.VAL_SH_DIRETO_PROPRIO || '|' || R.VAL_SP_DIRETO_PROPRIO || '|' || "
        "R.VAL_SP_RATEADO_PROPRIO || '|' || COALESCE(R.CD_CBO, '') || '|' || COALESCE(R.CMPT, '') FROM "
        "INTER_PROCED_REALIZADO R JOIN PROCEDIMENTO P ON P.ID_PROCED = R.ID_PROCED WHERE R.ID_INTERNACAO = " +
        std::to_string(id) + " ORDER BY R.ID_ITEM");
  }
  // Opens the stored admission of code `codigo` again in a new session.
  std::unique_ptr<TestClient> Reabre(int codigo) {
    // Takes the admission's code, not its id: admission 720 is reopened as 6720. Unlike Abre it
    // inserts nothing, so it sees what the last save stored.
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edInternacao", std::to_string(codigo)}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); })) << UltimaMensagemDaSessao(*c);
    c->WaitIdle();
    return c;
  }
  // Double click on row `linha` (0 the first) of the grid.
  static void DuploClique(TestClient& c, int linha) {
    // The event itself names no row. The form acts on the dataset's current record, so the cursor
    // is moved on the worker first and the double click sent afterwards.
    c.Run([&] {
      TClientDataSet& rea = dmOvlu().cdsIntPRea;
      rea.First();
      for (int i = 0; i < linha; ++i) rea.Next();
    });
    c.Send(c.Id("dbgIntPRea"), "dblclick");
    c.WaitIdle();
  }
  void Salva(TestClient& c) {
    Clica(c, "btnSalvar");
    Responde(c);
  }
  // The save's questions (syphilis test, companion) answered No until the form closes.
  static void Responde(TestClient& c) {
    // Each pass waits until the form has closed or a "Não" is on screen, and then answers it.
    // Three passes allow for two questions and the closing; a save that was refused ends in the
    // assertion below with its message.
    for (int i = 0; i < 3; ++i) {
      c.WaitFor([&] { return c.Text("lblResultado") == "fechado" || c.Has("btnNão"); });
      if (c.Text("lblResultado") == "fechado") break;
      if (c.Has("btnNão")) Clica(c, "btnNão");
    }
    ASSERT_EQ(c.Text("lblResultado"), "fechado") << UltimaMensagemDaSessao(c);
  }

  // Not owned by the fixture, which never deletes it.
  BancosTabelas* b_ = nullptr;
};

// A case types the procedure and leaves the field; most then fill in more fields and press
// "Incluir". The table fixes the message, the field that gets the focus and the number of rows
// left. Where an earlier check would stop the case first, its data are chosen to pass that one.
TEST_F(RealizadosAIH, ChecksOfTheProcedureFieldAndOfIncluirInOrder) {
  struct Caso {
    const char* nome;
    std::string principal;
    std::string clinica;
    std::string procedimento;  // typed and left
    Campos campos;             // then typed, and "Incluir" pressed; none: the exit only
    std::string mensagem;      // "" : nothing said
    std::string foco;
    // A negative number asks for a principal row to be put in beforehand: -1 expects that row
    // alone, so the new one was refused, and -2 expects both.
    int linhas;  // rows in the dataset afterwards
  } casos[] = {
      {"not a number", "0415010012", "'01'", "12ab", {}, "Código do procedimento inválido!", "edID_PROCED", 0},
      {"unknown code", "0415010012", "'01'", "9999999", {}, "Procedimento não encontrado!", "edID_PROCED", 0},
      {"first row not the principal", "0407040161", "'01'", "0201010038", {},
       "O 1º procedimento lançado deve ser o procedimento Principal da Internação!", "edID_PROCED", 0},
      {"multiple surgeries let the first row differ", "0415010012", "'01'", "0802010040", {}, "", "", 0},
      {"outpatient procedure", "0415010012", "'01'", "0301010072", {},
       "Procedimento incompatível com a Modalidade Hospitalar!", "edID_PROCED", 0},
      {"clinic of the admission", "0415010012", "'02'", "0407040161", {},
       "Procedimento incompatível com a Especialidade Clínica da Internação!", "edID_PROCED", 0},
      {"detail 10019", "0415010012", "'01'", "0310010020", {},
       "Este procedimento não pode ser lançado como Procedimento Realizado!", "edID_PROCED", 0},
      {"blank procedure", "0415010012", "'01'", "", {{"edCD_MEDICO", "902"}}, "Informe o código do procedimento!",
       "edID_PROCED", 0},
      {"blank professional", "0415010012", "'01'", "0802010040", {}, "Informe o código do Profissional/Prestador!",
       "edCD_MEDICO", 0},
      {"unknown professional", "0415010012", "'01'", "0802010040", {{"edCD_MEDICO", "777"}},
       "Profissional não encontrado!", "edCD_MEDICO", 0},
      {"CBO asked for", "0415010012", "'01'", "0201010038", {{"edCD_MEDICO", "902"}}, "Informe o código do CBO!",
       "edCD_CBO", 0},
      {"invoice of an OPM", "0415010012", "'01'", "0702050067", {{"edCD_MEDICO", "902"}}, "Informe a Nota Fiscal!",
       "edNF_OPM", 0},
      {"competence month 13", "0415010012", "'01'", "0802010040", {{"edCD_MEDICO", "902"}, {"edCMPT", "13/2025"}},
       "Competência inválida!", "edCMPT", 0},
      {"10021: a CNES is no CPF", "0415010012", "'01'", "0201010038", {{"edCD_MEDICO", "905"}, {"edCD_CBO", "225125"}},
       "Este procedimento Exige um CPF no Profissional!", "edCD_MEDICO", 0},
      {"10021: a CPF with dots and dash passes", "0415010012", "'01'", "0201010038",
       {{"edCD_MEDICO", "904"}, {"edCD_CBO", "225125"}}, "", "", 1},
      {"10034: the hospital itself is put in and passes", "0415010012", "'01'", "0301010145", {{"edQUANTIDADE", ""}},
       "", "", 1},
      {"10034: another provider", "0415010012", "'01'", "0301010145", {{"edCD_MEDICO", "905"}},
       "Este procedimento Exige o CNES do próprio Hospital!", "edCD_MEDICO", 0},
      {"10020: a CPF is no CNES", "0405010010", "'01'", "0405010010", {{"edCD_MEDICO", "902"}},
       "Este procedimento Exige um CNES no Profissional/Prestador!", "edCD_MEDICO", 0},
      {"principal of three service pairs", "0201010240", "'01'", "0201010240", {{"edCD_MEDICO", "902"}},
       "Para o Procedimento Principal é obrigatório informar Serviço/Classificação!", "edCD_SERVICO", 0},
      {"10039: no CPF", "0415010012", "'01'", "0202031179", {{"edCD_MEDICO", "902"}},
       "Este procedimento NÃO PERMITE um CPF no Profissional/Prestador!", "edCD_MEDICO", 0},
      {"10039: a provider passes", "0415010012", "'01'", "0202031179", {{"edCD_MEDICO", "905"}}, "", "", 1},
      {"OPM without its pair", "0407040161", "'01'", "0702050067",
       {{"edCD_MEDICO", "902"}, {"edNF_OPM", "123"}}, "OPM incompatível com Procedimento Principal!", "", -1},
      {"OPM of the principal's pair", "0303060069", "'07'", "0702050067",
       {{"edCD_MEDICO", "902"}, {"edNF_OPM", "123"}}, "", "", -2},
      {"the clinic again when posted", "0415010012", "'02'", "0407040161", {{"edCD_MEDICO", "902"}},
       "Procedimento incompatível com a Especialidade Clínica da Internação!", "", 0},
  };
  // The cases take ids from 101 on, one admission each, so a case starts with an empty grid and
  // the next test's ids from 201 on stay free.
  int id = 100;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    auto c = Abre(++id, k.principal, k.clinica);
    int linhas_antes = 0;
    if (k.linhas < 0) {
      // A stored principal row first, so that the first-row rule is past.
      c->Run([&] {
        // The row is posted straight into the dataset and passes none of the entry field's checks.
        // With a row present, the rule that the first one must be the principal no longer stops
        // the OPM typed next.
        TClientDataSet& rea = dmOvlu().cdsIntPRea;
        rea.Append();
        rea.FieldByName("ID_PROCED").SetAsString(test::IdProced(*b_, k.principal));
        rea.FieldByName("CD_MEDICO").SetAsString("902");
        rea.Post();
      });
      linhas_antes = 1;
    }
    if (!k.procedimento.empty()) Procedimento(*c, k.procedimento);
    // A case without fields to type may still press "Incluir": "blank professional" does so
    // because its message starts with "Informe", and the 10034 cases by their name. "unknown code"
    // meets none of these conditions and tests the field's exit alone.
    const bool inclui = !k.campos.empty() || k.mensagem.rfind("Informe", 0) == 0 || k.linhas != 0 ||
                        std::string(k.nome).rfind("10034", 0) == 0;
    const bool so_saida = !inclui && (k.foco == "edID_PROCED" || k.mensagem.empty());
    if (!so_saida) Inclui(*c, k.campos);
    const Lista m = Avisos(*c);
    if (k.mensagem.empty()) {
      EXPECT_TRUE(m.empty()) << m.back();
    } else {
      // An empty list has to stop the case here, since back() on an empty vector is undefined.
      ASSERT_FALSE(m.empty());
      EXPECT_EQ(m.back(), k.mensagem);
      if (!k.foco.empty()) {
        EXPECT_EQ(UltimoFoco(*c), c->Id(k.foco));
      }
    }
    const int esperadas = k.linhas == -1 ? 1 : k.linhas == -2 ? 2 : k.linhas;
    EXPECT_EQ(static_cast<int>(Linhas(*c).size()), esperadas) << "before: " << linhas_antes;
  }
}

// The modality check belongs to leaving the procedure field and does not run again on "Incluir",
// so the row goes in after the message. The clinic check is different: in the table above it still
// refuses the row when "Incluir" is pressed.
TEST_F(RealizadosAIH, FirstRowChecksAreNotRepeatedAndTheServicePairIsFilled) {
  {
    SCOPED_TRACE("after the modality message, Incluir adds the row");
    auto c = Abre(201, "0415010012");
    Procedimento(*c, "0301010072");
    ASSERT_EQ(UltimaMensagemDaSessao(*c), "Procedimento incompatível com a Modalidade Hospitalar!");
    Inclui(*c, {{"edCD_MEDICO", "902"}});
    EXPECT_EQ(Linhas(*c), (Lista{"0301010072||902|0|0.0000|0.0000"})) << UltimaMensagemDaSessao(*c);
  }
  {
    SCOPED_TRACE("the principal's only pair 131/003 is filled in");
    auto c = Abre(202, "0405010010");
    Procedimento(*c, "0405010010");
    Inclui(*c, {{"edCD_MEDICO", "905"}});
    std::string par;
    // The row just included is still the current record, so its service and class can be read
    // without moving the cursor.
    c->Run([&] {
      TClientDataSet& rea = dmOvlu().cdsIntPRea;
      par = rea.FieldByName("CD_SERVICO").AsString() + "/" + rea.FieldByName("CD_CLASS").AsString();
    });
    EXPECT_EQ(par, "131/003") << UltimaMensagemDaSessao(*c);
  }
}

// One admission gets a team, a procedure with a CBO and a daily rate, and the amounts are compared
// twice: in the dataset before the save and in the table after it. The expected texts show that
// saving changes neither the order nor the values.
TEST_F(RealizadosAIH, RowsTypedAreValuedAndStoredBySave) {
  auto c = Abre(300, "0415010012");
  // The team of a laparotomy: surgeon, first auxiliary and anaesthetist.
  Procedimento(*c, "0407040161");
  // The three professional shares add up to 139.99. The anaesthetist takes 30%, 41.9970. The
  // remaining 97.9930 is split by points, 175 to 53 of 228: 97.9930 x 175 / 228 = 75.2139 for the
  // surgeon and 22.7791 for the auxiliary. The hospital amount stands on the surgeon's row alone.
  ASSERT_NO_FATAL_FAILURE(Equipe(*c, {{"Cirurgiao", "902", "225125"},
                                      {"Aux1", "903", "225125"},
                                      {"Anestesista", "904", "225250"}}));
  // A biopsy without team, quantity 2.
  Procedimento(*c, "0201010038");
  Inclui(*c, {{"edCD_MEDICO", "904"}, {"edCD_CBO", "225125"}, {"edQUANTIDADE", "2"}});
  // The companion's daily rate: the days of stay as quantity (10/03 to 15/03).
  Procedimento(*c, "0802010040");
  std::string dias;
  c->Run([&] { dias = frmLancar_AIH().edQUANTIDADE->Text(); });
  EXPECT_EQ(dias, "5");
  // The proposed 5 is left as it is, and at 8.00 a day the row comes to 40.0000.
  Inclui(*c, {{"edCD_MEDICO", "902"}});
  // Quantities that are no whole number above 0.
  for (const char* q : {"x", "0", "-2"}) {
    Procedimento(*c, "0802010040");
    Inclui(*c, {{"edCD_MEDICO", "902"}, {"edQUANTIDADE", q}});
  }
  EXPECT_EQ(Linhas(*c), (Lista{"0407040161|1|902|175|497.2000|75.2139", "0407040161|2|903|53|0.0000|22.7791",
                               "0407040161|6|904|0|0.0000|41.9970", "0201010038||904|88|247.4000|153.7200",
                               "0802010040||902|0|40.0000|0.0000", "0802010040||902|0|8.0000|0.0000",
                               "0802010040||902|0|8.0000|0.0000", "0802010040||902|0|8.0000|0.0000"}))
      << UltimaMensagemDaSessao(*c);
  // The admission is presented in 04/2025, yet the competence stands at 03/2025, the month of the
  // stay from 10/03 to 15/03. The stored rows carry it as well.
  std::string cmpt;
  c->Run([&] { cmpt = frmLancar_AIH().edCMPT->Text(); });
  EXPECT_EQ(cmpt, "03/2025");
  ASSERT_NO_FATAL_FAILURE(Salva(*c));
  // The three amounts are VAL_SH_DIRETO_PROPRIO, VAL_SP_DIRETO_PROPRIO and VAL_SP_RATEADO_PROPRIO.
  // The anaesthetist's share lands in the direct column, while the surgeon's, the auxiliary's and
  // the biopsy's land in the shared one.
  EXPECT_EQ(Gravados(300),
            (Lista{"0407040161|1|902|175|1|497.2000|0.0000|75.2139|225125|03/2025",
                   "0407040161|2|903|53|1|0.0000|0.0000|22.7791|225125|03/2025",
                   "0407040161|6|904|0|1|0.0000|41.9970|0.0000|225250|03/2025",
                   "0201010038||904|88|2|247.4000|0.0000|153.7200|225125|03/2025",
                   "0802010040||902|0|5|40.0000|0.0000|0.0000||03/2025",
                   "0802010040||902|0|1|8.0000|0.0000|0.0000||03/2025",
                   "0802010040||902|0|1|8.0000|0.0000|0.0000||03/2025",
                   "0802010040||902|0|1|8.0000|0.0000|0.0000||03/2025"}));
}

// The three blocks use admissions of their own and cover the ways the professional amount is
// divided: without points, by points among five members, and by points again after a member has
// left.
TEST_F(RealizadosAIH, TeamsSplitByPointsReEditedAndDeleted) {
  {
    SCOPED_TRACE("T = 0: the surgeon takes what the anaesthetist leaves");
    auto c = Abre(400, "0412010127");
    Procedimento(*c, "0412010127");
    ASSERT_NO_FATAL_FAILURE(Equipe(*c, {{"Cirurgiao", "902", ""}, {"Anestesista", "904", ""}}));
    // The two shares add up to 145.63. The anaesthetist gets 30% of it, 43.6890, and the surgeon
    // the other 101.9410, since with no points there is nothing to divide by.
    EXPECT_EQ(Linhas(*c), (Lista{"0412010127|1|902|0|82.0000|101.9410", "0412010127|6|904|0|0.0000|43.6890"}));
  }
  {
    SCOPED_TRACE("surgeon and four auxiliaries: halves to even");
    auto c = Abre(401, "0405050380");
    Procedimento(*c, "0405050380");
    ASSERT_NO_FATAL_FAILURE(Equipe(*c, {{"Cirurgiao", "902", ""},
                                        {"Aux1", "903", ""},
                                        {"Aux2", "904", ""},
                                        {"Aux3", "905", ""},
                                        {"Aux4", "1", ""}}));
    // The points add up to 236 + 71 + 3 x 47 = 448, at 0.45375 a point. That gives 107.0850 for
    // the surgeon, 32.21625 for the first auxiliary and 21.32625 for the others; the last two end
    // in a half and go to the even digit, 32.2162 and 21.3262.
    EXPECT_EQ(Linhas(*c), (Lista{"0405050380|1|902|236|691.8800|107.0850", "0405050380|2|903|71|0.0000|32.2162",
                                 "0405050380|3|904|47|0.0000|21.3262", "0405050380|4|905|47|0.0000|21.3262",
                                 "0405050380|5|1|47|0.0000|21.3262"}));
  }
  {
    SCOPED_TRACE("a delivery: the paediatricians' rows, a re-edit keeps them, Excluir takes the team only");
    auto c = Abre(402, "0310010039");
    Procedimento(*c, "0310010039");
    ASSERT_NO_FATAL_FAILURE(Equipe(*c, {{"Cirurgiao", "902", ""},
                                        {"Aux1", "903", ""},
                                        {"Aux2", "904", ""},
                                        {"Aux3", "905", ""},
                                        {"Aux4", "1", ""}}));
    // Of the five members typed, three become rows with a role and share 175.80 by 600, 180 and
    // 120 points. The last two, 905 and 1, get rows of other procedures with no role and fixed
    // amounts, so they take no part in the division.
    const Lista parto = {"0310010039|1|902|600|267.6000|117.2000", "0310010039|2|903|180|0.0000|35.1600",
                         "0310010039|3|904|120|0.0000|23.4400",   "0310010020||905|0|0.0000|55.2000",
                         "0301010145||1|0|0.0000|10.0000"};
    EXPECT_EQ(Linhas(*c), parto);
    // A double click on the first auxiliary's row opens the dialog with the stored members.
    c->Run([] { dmOvlu().cdsIntPRea.First(); dmOvlu().cdsIntPRea.Next(); });
    c->Send(c->Id("dbgIntPRea"), "dblclick");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvarEquipe"); }));
    EXPECT_EQ(c->Text("edAux1"), "903");
    // The paediatricians are not members of the stored team.
    EXPECT_EQ(c->Text("edAux3"), "");
    // Removing a member means emptying the code and leaving the field. The first auxiliary and the
    // surgeon are left untouched to show that the dialog writes back the members it loaded.
    c->Change("edAux2", "");
    Sai(*c, "edAux2");
    Clica(*c, "btnSalvarEquipe");
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvarEquipe"); }));
    c->WaitIdle();
    // With the second auxiliary gone, 175.80 is divided by 780 points instead of 900: 600 of them
    // give 135.2308 and 180 give 40.5692. The team's rows were removed and written anew, so they
    // now stand after the paediatric ones.
    EXPECT_EQ(Linhas(*c), (Lista{"0310010020||905|0|0.0000|55.2000", "0301010145||1|0|0.0000|10.0000",
                                 "0310010039|1|902|600|267.6000|135.2308", "0310010039|2|903|180|0.0000|40.5692"}));
    // "Excluir" on a role row, confirmed: the team goes, the paediatric rows stay.
    c->Run([] { dmOvlu().cdsIntPRea.Last(); });
    // The cursor is on the first auxiliary's row, the last in the grid. Deleting it takes the
    // surgeon's row along, because a team is removed as a whole.
    Clica(*c, "btnExcluirRea");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Confirma exclusão do Lançamento?");
    Clica(*c, "btnSim");
    c->WaitIdle();
    EXPECT_EQ(Linhas(*c), (Lista{"0310010020||905|0|0.0000|55.2000", "0301010145||1|0|0.0000|10.0000"}));
  }
}


// Three sources feed the grid, and a source is marked as used by the save, not by the import. The
// sessions build on each other: the first cancels, the second saves, and the third finds the marks
// the second one left.
TEST_F(RealizadosAIH, ImportsOfDailyEntriesLaboratoryAndRadiology) {
  const std::string diaria = test::IdProced(*b_, "0802010040"), laparotomia = test::IdProced(*b_, "0407040161");
  const char* const fontes[] = {
      "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED, CD_TABELA) VALUES (900001, '10101012', 'CONSULTA', "
      "'AMB92')",
      "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED, QTD_PROCED_BPA) VALUES ('VDRL', 'VDRL', '0202031179', 1)",
      "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED, QTD_PROCED_BPA) VALUES ('BIOP', 'BIOPSIA', '0201010240', 1)",
      "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (1, 'RX VDRL', '0202031179')",
      "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (2, 'RX BIOPSIA', '0201010240')",
  };
  for (const char* sql : fontes) b_->Executa(sql);
  // The procedure is an id put into the SQL as it stands, and the date is given without quotes
  // because they are added here.
  auto diario = [&](int id, int internacao, const char* data, const std::string& proced, int qtd) {
    b_->Executa("INSERT INTO INTER_PROCED_DIARIO (ID_PROCED_DIARIO, ID_INTERNACAO, DATA, ID_PROCED, CD_MEDICO, QTD) "
                "VALUES (" + std::to_string(id) + ", " + std::to_string(internacao) + ", '" + data + "', " + proced +
                ", '902', " + std::to_string(qtd) + ")");
  };
  // Two months of the daily rate, a team procedure, and an entry of another price table.
  diario(1, 500, "2025-03-10", diaria, 2);
  // The entries of 10/03 and 12/03 are of one month and should become one row of 3. The one of
  // 28/02 has to stay apart, as the competence of a row is a single month.
  diario(2, 500, "2025-03-12", diaria, 1);
  diario(3, 500, "2025-02-28", diaria, 1);
  diario(4, 500, "2025-03-11", laparotomia, 1);
  diario(5, 501, "2025-03-11", "900001", 1);
  // A request of this admission (one item in a status that is not imported) and another unit's request with
  // the same number.
  const char* const requisicoes[] = {
      "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, CD_MEDICO, ID_INTERNACAO) VALUES (1, 10, '905', 500)",
      "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 10, 'VDRL', 'P')",
      "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 10, 'BIOP', 'C')",
      "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, CD_MEDICO, ID_INTERNACAO) VALUES (2, 10, '905', 999)",
      "INSERT INTO RX_REQUISICAO (CD_UNIDADE, RX_REQ_NUMERO, CD_MEDICO_SOLIC, ID_INTERNACAO) VALUES (1, 20, '905', "
      "500)",
      "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 20, 1, 'R')",
      "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 20, 2, 'C')",
      "INSERT INTO RX_REQUISICAO (CD_UNIDADE, RX_REQ_NUMERO, CD_MEDICO_SOLIC, ID_INTERNACAO) VALUES (2, 20, '905', "
      "999)",
  };
  for (const char* sql : requisicoes) b_->Executa(sql);
  // Returns one line with three lists: the laboratory requests, the radiology requests and the
  // daily entries, each as key:mark with '-' for no mark. The query spans whole tables, so any
  // further request or daily entry present in the database would change the expected text.
  const std::string marcas =
      "SELECT (SELECT LIST(CD_UNIDADE || ':' || COALESCE(FLG_AIH, '-'), ',') FROM EX_REQUISICAO) || '|' || "
      "(SELECT LIST(CD_UNIDADE || ':' || COALESCE(FLG_AIH, '-'), ',') FROM RX_REQUISICAO) || '|' || "
      "(SELECT LIST(ID_PROCED_DIARIO || ':' || COALESCE(FLG_AIH, '-'), ',') FROM INTER_PROCED_DIARIO) FROM "
      "RDB$DATABASE";
  const std::string nada = "1:-,2:-|1:-,2:-|1:-,2:-,3:-,4:-,5:-";
  // The menu entry is named by its position: 0 is the laboratory, 1 the radiology and 2 the
  // hospital's daily entries.
  auto menu = [](TestClient& c, const char* item) {
    c.Send(c.Id("btnProcedimentosRea"), "item", item);
    c.WaitIdle();
  };
  {
    SCOPED_TRACE("laboratory, then Cancelar: nothing marked");
    auto c = Abre(500, "0415010012");
    menu(*c, "0");
    // The request has two items, but the one in status 'C' is left out, so a single row comes in.
    // It carries the requesting professional, 905.
    EXPECT_EQ(Linhas(*c), (Lista{"0202031179||905|0|0.0000|0.0000"})) << UltimaMensagemDaSessao(*c);
    Clica(*c, "btnCancelar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    EXPECT_EQ(b_->Linhas(marcas), Lista{nada});
  }
  {
    SCOPED_TRACE("all three, then Salvar: this admission's sources marked");
    // Abre would insert admission 500 a second time, so the stored one is opened by its code,
    // 6500.
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edInternacao", "6500"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    menu(*c, "0");
    menu(*c, "1");
    c->Send(c->Id("btnProcedimentosRea"), "item", "2");
    // The team procedure's entry opens the team dialog.
    ASSERT_NO_FATAL_FAILURE(Equipe(*c, {{"Cirurgiao", "902", ""}}));
    // The order in which the sources bring their rows is not what is tested, so the lists are
    // sorted before they are compared.
    Lista linhas = Linhas(*c);
    std::sort(linhas.begin(), linhas.end());
    // The VDRL code appears twice, once from the laboratory and once from the radiology. The daily
    // rate gives 3 x 8.00 = 24.0000 for March and 8.0000 for February. The surgeon is alone in the
    // team and takes the whole 139.9900.
    EXPECT_EQ(linhas, (Lista{"0202031179||905|0|0.0000|0.0000", "0202031179||905|0|0.0000|0.0000",
                             "0407040161|1|902|175|497.2000|139.9900", "0802010040||902|0|24.0000|0.0000",
                             "0802010040||902|0|8.0000|0.0000"}))
        << UltimaMensagemDaSessao(*c);
    Lista cmpt;
    c->Run([&] {
      TClientDataSet& rea = dmOvlu().cdsIntPRea;
      for (rea.First(); !rea.Eof(); rea.Next())
        if (rea.FieldByName("CD_PROCED").AsString() == "0802010040")
          cmpt.push_back(rea.FieldByName("CMPT").AsString() + "x" + rea.FieldByName("QTD_ATO").AsString());
    });
    std::sort(cmpt.begin(), cmpt.end());
    EXPECT_EQ(cmpt, (Lista{"02/2025x1", "03/2025x3"}));
    // The rows are in the grid, but the marks are unchanged until the save.
    EXPECT_EQ(b_->Linhas(marcas), Lista{nada});
    ASSERT_NO_FATAL_FAILURE(Salva(*c));
    // Requests 10 and 20 of unit 2 have the same numbers as this admission's and must stay
    // unmarked, so a mark has to go by unit and number together. Entry 5 belongs to admission 501
    // and is left alone as well.
    EXPECT_EQ(b_->Linhas(marcas), Lista{"1:S,2:-|1:S,2:-|1:S,2:S,3:S,4:S,5:-"});
  }
  {
    SCOPED_TRACE("again: the question, No adds nothing");
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edInternacao", "6500"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    // The reopened admission already holds the stored rows, so "No adds nothing" is checked
    // against their number and not against an empty grid.
    const size_t antes = Linhas(*c).size();
    c->Send(c->Id("btnProcedimentosRea"), "item", "0");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c).rfind("Aparentemente os procedimentos já foram importados.", 0), 0u);
    Clica(*c, "btnNão");
    c->WaitIdle();
    EXPECT_EQ(Linhas(*c).size(), antes);
  }
  {
    SCOPED_TRACE("entries of another price table only");
    // The one entry of admission 501 points to a procedure of the AMB92 table. It is passed over,
    // and the clerk is told that nothing was found.
    auto c = Abre(501, "0415010012");
    menu(*c, "2");
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não foram encontrados lançamentos para essa internação!");
    EXPECT_TRUE(Linhas(*c).empty());
  }
}

// The marks in the database are written by the save, so within one session the form itself has to
// remember what was imported. The test checks that memory three ways: the question on a second
// import, the check mark in the menu, and its end after "Cancelar".
TEST_F(RealizadosAIH, ASecondImportAsksWhileTheMarksOfTheFirstWaitForTheSave) {
  const std::string diaria = test::IdProced(*b_, "0802010040");
  const std::string fontes[] = {
      "INSERT INTO INTER_PROCED_DIARIO (ID_PROCED_DIARIO, ID_INTERNACAO, DATA, ID_PROCED, CD_MEDICO, QTD) VALUES "
      "(701, 700, '2025-03-10', " + diaria + ", '902', 2)",
      "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED, QTD_PROCED_BPA) VALUES ('VDRL7', 'VDRL', '0202031179', 1)",
      "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, CD_MEDICO, ID_INTERNACAO) VALUES (1, 70, '905', 700)",
      "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 70, 'VDRL7', 'P')",
  };
  for (const std::string& sql : fontes) b_->Executa(sql);
  auto importa = [](TestClient& c, const char* item) {
    c.Send(c.Id("btnProcedimentosRea"), "item", item);
    c.WaitIdle();
  };
  // The check mark of "Importar do Hospital".
  auto marcado = [](TestClient& c) {
    // Reads the third entry of the menu the page was given. A missing list or a missing "checked"
    // counts as not marked, so the result is false and the access stays within bounds.
    const nlohmann::json itens = c.Prop("btnProcedimentosRea", "items");
    return itens.is_array() && itens.size() == 3 && itens[2].value("checked", false);
  };
  // Chooses the entry, expects the question and answers it with the given button. It asserts
  // inside a lambda, so a failure returns from the lambda only and the calls are wrapped in
  // ASSERT_NO_FATAL_FAILURE.
  auto pergunta = [&](TestClient& c, const char* item, const char* resposta) {
    c.Send(c.Id("btnProcedimentosRea"), "item", item);
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnNão"); })) << UltimaMensagemDaSessao(c);
    const std::string m = UltimaMensagemDaSessao(c);
    EXPECT_EQ(m.rfind("Aparentemente os procedimentos já foram importados.", 0), 0u) << m;
    EXPECT_NE(m.find("Deseja importar novamente?"), std::string::npos) << m;
    Clica(c, resposta);
    c.WaitIdle();
  };
  // The daily entry has quantity 2, so its row is worth 2 x 8.00 = 16.0000. The examination has no
  // amount of its own.
  const std::string diarias = "0802010040||902|0|16.0000|0.0000", exame = "0202031179||905|0|0.0000|0.0000";
  {
    auto c = Abre(700, "0415010012");
    EXPECT_FALSE(marcado(*c));
    importa(*c, "2");
    EXPECT_EQ(Linhas(*c), Lista{diarias}) << UltimaMensagemDaSessao(*c);
    EXPECT_TRUE(marcado(*c));
    SCOPED_TRACE("hospital again: asked, No keeps the rows, Yes doubles them");
    ASSERT_NO_FATAL_FAILURE(pergunta(*c, "2", "btnNão"));
    EXPECT_EQ(Linhas(*c), Lista{diarias});
    // "Sim" really imports again: the same row stands twice, and nothing merges it with the first.
    ASSERT_NO_FATAL_FAILURE(pergunta(*c, "2", "btnSim"));
    EXPECT_EQ(Linhas(*c), (Lista{diarias, diarias}));
    SCOPED_TRACE("laboratory twice asks too");
    // The laboratory was not imported yet, so its first import does not ask although the
    // hospital's was already done. The memory is kept per source.
    importa(*c, "0");
    EXPECT_EQ(Linhas(*c), (Lista{diarias, diarias, exame}));
    ASSERT_NO_FATAL_FAILURE(pergunta(*c, "0", "btnNão"));
    EXPECT_EQ(Linhas(*c), (Lista{diarias, diarias, exame}));
    Clica(*c, "btnCancelar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
    // Starts as true, so the expectation fails unless the worker really reads an unchecked action.
    // The form object can still be reached after it has closed, which is why its check mark has to
    // be cleared.
    bool ainda = true;
    c->Run([&] { ainda = frmLancar_AIH().acoesImportar.Find("actImportarHospital")->Checked(); });
    EXPECT_FALSE(ainda);
  }
  SCOPED_TRACE("after Cancelar nothing is marked: reopened, the import neither asks nor shows its mark");
  // UNION ALL keeps both rows. A plain UNION would merge the two equal '-' into one, and the
  // comparison with two would fail.
  EXPECT_EQ(b_->Linhas("SELECT COALESCE(FLG_AIH, '-') FROM INTER_PROCED_DIARIO WHERE ID_INTERNACAO = 700 UNION ALL "
                       "SELECT COALESCE(FLG_AIH, '-') FROM EX_REQUISICAO WHERE ID_INTERNACAO = 700"),
            (Lista{"-", "-"}));
  auto c = Reabre(6700);
  EXPECT_FALSE(marcado(*c));
  importa(*c, "2");
  EXPECT_EQ(Linhas(*c), Lista{diarias}) << UltimaMensagemDaSessao(*c);
  EXPECT_TRUE(marcado(*c));
}

// A double click on a row without role copies it into the entry fields but leaves it in the grid.
// It is replaced only when the next "Incluir" succeeds, so a refused or abandoned edit cannot lose
// it. Three admissions cover saving, replacing and backing out.
TEST_F(RealizadosAIH, ARowTakenBackStaysUntilItsReplacementIsIncluded) {
  const std::string pergunta =
      "O lançamento do procedimento 0802010040 foi retirado para edição e não foi incluído novamente.<br>"
      "Deseja salvar a AIH com o lançamento como estava?";
  {
    SCOPED_TRACE("Salvar asks: No writes nothing, Yes stores the row unchanged");
    auto c = Abre(710, "0415010012");
    Procedimento(*c, "0802010040");
    Inclui(*c, {{"edCD_MEDICO", "902"}});
    const Lista linha = Linhas(*c);
    ASSERT_EQ(linha, Lista{"0802010040||902|0|40.0000|0.0000"}) << UltimaMensagemDaSessao(*c);
    // After the double click the fields show the row's quantity 5, and the grid still has the same
    // single row.
    DuploClique(*c, 0);
    std::string quantidade;
    c->Run([&] { quantidade = frmLancar_AIH().edQUANTIDADE->Text(); });
    EXPECT_EQ(quantidade, "5");
    EXPECT_EQ(Linhas(*c), linha);
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), pergunta);
    // "Não" gives the save up: the form stays open, the table is empty and the row is still in the
    // grid. The next "Salvar" asks the same question, since the row is still taken back.
    Clica(*c, "btnNão");
    c->WaitIdle();
    EXPECT_EQ(c->Text("lblResultado"), "aberto");
    EXPECT_TRUE(Gravados(710).empty());
    EXPECT_EQ(Linhas(*c), linha);
    Clica(*c, "btnSalvar");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), pergunta);
    // "Sim" settles the row taken back. The save's other questions follow and are answered by
    // Responde.
    Clica(*c, "btnSim");
    ASSERT_NO_FATAL_FAILURE(Responde(*c));
    EXPECT_EQ(Gravados(710), Lista{"0802010040||902|0|5|40.0000|0.0000|0.0000||03/2025"});
  }
  {
    SCOPED_TRACE("quantity 2 and Incluir: one row of 2; a refused Incluir leaves it as it was");
    auto c = Abre(711, "0415010012");
    Procedimento(*c, "0802010040");
    Inclui(*c, {{"edCD_MEDICO", "902"}});
    DuploClique(*c, 0);
    // The quantity alone is changed; the procedure and the professional come from the row taken
    // back. The result is one row at 2 x 8.00 = 16.0000 and not a second row beside the one of
    // 40.0000.
    Inclui(*c, {{"edQUANTIDADE", "2"}});
    EXPECT_EQ(Linhas(*c), Lista{"0802010040||902|0|16.0000|0.0000"}) << UltimaMensagemDaSessao(*c);
    DuploClique(*c, 0);
    // With the professional emptied the include is refused. The grid must still show the quantity
    // 2 of before and neither the 3 typed nor a gap.
    Inclui(*c, {{"edCD_MEDICO", ""}, {"edQUANTIDADE", "3"}});
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Informe o código do Profissional/Prestador!");
    EXPECT_EQ(Linhas(*c), Lista{"0802010040||902|0|16.0000|0.0000"});
    // "Excluir" on the row taken back ends the take-back: Salvar no longer asks about it.
    Clica(*c, "btnExcluirRea");
    // The confirmation is answered if it comes up; if it does not, the wait runs out and the test
    // goes on to the grid.
    if (c->WaitFor([&] { return c->Has("btnSim"); })) Clica(*c, "btnSim");
    c->WaitIdle();
    EXPECT_TRUE(Linhas(*c).empty());
    Clica(*c, "btnSalvar");
    c->WaitIdle();
    // With no row left the save may say something else, so the test rules out just the take-back
    // question.
    EXPECT_EQ(UltimaMensagemDaSessao(*c).find("foi retirado para edição"), std::string::npos);
  }
  {
    // The team dialog has no way out but "Salvar": emptied, it is how a clerk backs out of a team code
    // typed by mistake.
    SCOPED_TRACE("a team code typed over the row taken back, its dialog saved empty: the row stays");
    auto c = Abre(712, "0415010012");
    Procedimento(*c, "0802010040");
    Inclui(*c, {{"edCD_MEDICO", "902"}});
    const Lista linha = Linhas(*c);
    DuploClique(*c, 0);
    // Typing a team code opens the team dialog while the daily rate is still taken back. Had a
    // team been saved there, it would have replaced that row.
    Procedimento(*c, "0407040161");
    ASSERT_NO_FATAL_FAILURE(Equipe(*c, {}));
    EXPECT_EQ(Linhas(*c), linha);
    // The take-back ended with it: Salvar does not ask, and stores the row as it was.
    ASSERT_NO_FATAL_FAILURE(Salva(*c));
    EXPECT_EQ(Gravados(712), Lista{"0802010040||902|0|5|40.0000|0.0000|0.0000||03/2025"});
  }
}

// A re-edit takes the team's rows out and writes new ones. When a check refuses the new team, the
// old rows have to come back, both in the grid and in what a later save stores.
TEST_F(RealizadosAIH, ARefusedReEditPutsTheStoredTeamBack) {
  // While this test runs the laparotomy asks for a CBO its table allows for the surgeon.
  b_->Executa("INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0407040161', 10021)");
  b_->Executa("INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0407040161', '225125')");
  // The two rows change a rule for the laparotomy, which other tests also use. Removing them in a
  // destructor covers the early return of a failed ASSERT as well as the normal end.
  struct Desfaz {
    BancosTabelas* b;
    ~Desfaz() {
      b->Executa("DELETE FROM TU_CHECK WHERE CD_PROCED = '0407040161' AND CD_CHECK = 10021");
      b->Executa("DELETE FROM PCBO WHERE CD_PROCED = '0407040161'");
    }
  } desfaz{b_};
  {
    auto c = Abre(720, "0407040161");
    Procedimento(*c, "0407040161");
    ASSERT_NO_FATAL_FAILURE(Equipe(*c, {{"Cirurgiao", "902", "225125"}, {"Aux1", "903", "225125"}}));
    ASSERT_NO_FATAL_FAILURE(Salva(*c));
  }
  // The stored rows are kept as text, so the last comparison also covers amounts, CBO and
  // competence, not just the members.
  const Lista gravados = Gravados(720);
  ASSERT_EQ(gravados.size(), 2u);
  auto c = Reabre(6720);
  const Lista linhas = Linhas(*c);
  DuploClique(*c, 0);
  // 225250 is not in the CBO list inserted for the procedure, so the surgeon is refused. Equipe
  // returns normally because the dialog does close; the refusal comes after it, when the rows are
  // written.
  ASSERT_NO_FATAL_FAILURE(Equipe(*c, {{"Cirurgiao", "902", "225250"}}));
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Procedimento incompatível com o CBO do Profissional!");
  // The grid shows the surgeon and the auxiliary as they were loaded, although the dialog had been
  // saved with another CBO.
  EXPECT_EQ(Linhas(*c), linhas);
  ASSERT_NO_FATAL_FAILURE(Salva(*c));
  EXPECT_EQ(Gravados(720), gravados);
}

// The dialog opens for a new team with the members entered for the previous one. The test saves it
// without typing anything, so the rows written come from those remembered members alone.
TEST_F(RealizadosAIH, ANewTeamFindsTheMembersOfTheLastOne) {
  auto c = Abre(730, "0415010012");
  Procedimento(*c, "0407040161");
  ASSERT_NO_FATAL_FAILURE(
      Equipe(*c, {{"Cirurgiao", "902", ""}, {"Aux1", "903", ""}, {"Anestesista", "904", ""}}));
  // The next procedure has no anaesthetist: the row is hidden and nothing is written for it.
  Procedimento(*c, "0405050380");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvarEquipe"); }));
  EXPECT_EQ(c->Text("edCirurgiao"), "902");
  EXPECT_EQ(c->Text("edAux1"), "903");
  Clica(*c, "btnSalvarEquipe");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvarEquipe"); }));
  c->WaitIdle();
  Lista segunda;
  // Keeps the code, role and professional of a row. The code takes positions 0 to 9 and the role
  // position 11, so the professional starts at 13, and the next bar after it ends the piece:
  // "0405050380|1|902". This holds for roles of one digit.
  for (const std::string& l : Linhas(*c))
    if (l.starts_with("0405050380")) segunda.push_back(l.substr(0, l.find('|', 13)));
  EXPECT_EQ(segunda, (Lista{"0405050380|1|902", "0405050380|2|903"}));
}

// --- The grid against a plain model: seeded sequences of include, take back, team entry, re-edit, delete,
// save and reopen over a procedure without team and teams of one code ---

// What the model keeps of a grid entry: a row without role, or a team (role -> professional) of the laparotomy.
struct EntradaModelo {
  // The flag decides which of the other fields count: medico and qtd for a row without role,
  // membros for a team. The map is ordered by role, which gives a team's rows their order without
  // sorting.
  bool equipe = false;
  std::string medico;  // a row without role
  int qtd = 1;
  std::map<int, std::string> membros;
};

const char* const kSemEquipeModelo = "0802010040";
const char* const kEquipeModelo = "0407040161";

// The rows the entries stand for, in order, as "code|role|professional|quantity"; a team's rows in role order.
Lista LinhasDoModelo(const std::vector<EntradaModelo>& m) {
  // A row of 902 with quantity 2 followed by a team {1: 902, 6: 904} gives three lines, the last
  // two with quantity 1. Entries keep the order of the vector, so a replaced entry has to be
  // erased and added at the end, as the form does.
  Lista v;
  for (const EntradaModelo& e : m) {
    if (!e.equipe) {
      v.push_back(std::string(kSemEquipeModelo) + "||" + e.medico + "|" + std::to_string(e.qtd));
      continue;
    }
    for (const auto& [papel, medico] : e.membros)
      v.push_back(std::string(kEquipeModelo) + "|" + std::to_string(papel) + "|" + medico + "|1");
  }
  return v;
}

// The first grid row of entry `k`.
int LinhaDaEntrada(const std::vector<EntradaModelo>& m, size_t k) {
  // Adds up the rows of the entries before k, a team counting one per member. With a single row, a
  // team of three and another row, entry 2 starts at grid row 1 + 3 = 4.
  int linha = 0;
  for (size_t i = 0; i < k; ++i) linha += m[i].equipe ? static_cast<int>(m[i].membros.size()) : 1;
  return linha;
}

// Each step draws an action, performs it on the form, applies it to the model and compares the
// two. Because the comparison follows every action carried out, a failure names the step at which
// the form left the model, not a later consequence.
TEST_F(RealizadosAIH, TheGridFollowsAPlainModelThroughSeededSequences) {
  // Seeds that failed once stay in the table.
  const unsigned sementes[] = {3, 11, 2026};
  const int passos = 200;
  const char* const medicos[] = {"902", "903", "904", "905"};
  // The dialog's member of each role written for the laparotomy.
  const std::pair<int, const char*> papeis[] = {{1, "Cirurgiao"}, {2, "Aux1"}, {3, "Aux2"}, {6, "Anestesista"}};
  int admissao = 740;
  for (unsigned semente : sementes) {
    SCOPED_TRACE("seed " + std::to_string(semente));
    std::mt19937 g(semente);
    // The numbers of std::mt19937 are fixed by the standard, while those of the library's
    // distributions are not. Taking the remainder keeps a seed's sequence the same on any
    // platform. Adding or reordering a draw changes the whole sequence that follows.
    auto sorteia = [&g](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
    const int id = admissao++;
    auto c = Abre(id, "0415010012");
    std::vector<EntradaModelo> modelo;
    // An index into modelo, empty when nothing is taken back. Erasing an entry shifts the ones
    // after it, so entries are erased through remove, which keeps this index right.
    std::optional<size_t> retirada;  // the entry taken back into the entry fields
    // The lambdas capture c by reference, so after the admission is reopened they read from the
    // new session.
    auto grade = [&] {
      Lista v;
      c->Run([&] {
        TClientDataSet& rea = dmOvlu().cdsIntPRea;
        for (rea.First(); !rea.Eof(); rea.Next())
          v.push_back(rea.FieldByName("CD_PROCED").AsString() + "|" + rea.FieldByName("CD_EQUIPE").AsString() + "|" +
                      rea.FieldByName("CD_MEDICO").AsString() + "|" +
                      std::to_string(rea.FieldByName("QTD_ATO").AsInteger()));
      });
      return v;
    };
    // Gives the stored rows in the same four parts as grade, so that one model text serves for
    // both comparisons.
    auto gravados = [&] {
      return b_->Linhas("SELECT P.CD_PROCED || '|' || COALESCE(R.CD_EQUIPE, '') || '|' || R.CD_MEDICO || '|' || "
                        "CAST(R.QTD_ATO AS INTEGER) FROM INTER_PROCED_REALIZADO R JOIN PROCEDIMENTO P ON "
                        "P.ID_PROCED = R.ID_PROCED WHERE R.ID_INTERNACAO = " + std::to_string(id) + " ORDER BY R.ID_ITEM");
    };
    // A team with its surgeon and any of the first two auxiliaries and the anaesthetist.
    auto sorteiaEquipe = [&] {
      EntradaModelo e;
      e.equipe = true;
      // Role 1 is always present; each other role is in with one chance in two. The professionals
      // are drawn independently, so one person may hold two roles of a team.
      for (const auto& [papel, campo] : papeis)
        if (papel == 1 || sorteia(2) == 0) e.membros[papel] = medicos[sorteia(4)];
      return e;
    };
    // Fills every role of the open dialog as `e` has it and saves it.
    auto preencheEquipe = [&](const EntradaModelo& e) {
      // Passes a value for each of the four roles, empty for those the team lacks. The dialog may
      // open with members of an earlier team, and a field left out would bring them into this one.
      std::vector<Membro> membros;
      for (const auto& [papel, campo] : papeis) {
        auto m = e.membros.find(papel);
        membros.push_back({campo, m == e.membros.end() ? std::string() : m->second, ""});
      }
      Equipe(*c, membros);
    };
    auto remove = [&](size_t k) {
      // If the erased entry is the one taken back, the take-back ends; if it stood before it, the
      // index moves down by one. With entry 4 taken back, removing entry 2 leaves 3.
      modelo.erase(modelo.begin() + static_cast<long>(k));
      if (retirada && *retirada == k) retirada.reset();
      else if (retirada && *retirada > k) --*retirada;
    };
    auto entradas = [&](bool equipe) {
      std::vector<size_t> r;
      for (size_t k = 0; k < modelo.size(); ++k)
        if (modelo[k].equipe == equipe) r.push_back(k);
      return r;
    };
    for (int passo = 0; passo < passos; ++passo) {
      // Out of 100, 25 go to an include, 17 to a take-back, 20 to a new team, 15 to a re-edit, 15
      // to a delete and 8 to a save. A step whose action finds no suitable entry does nothing and
      // is not made up for.
      const int acao = sorteia(100);
      std::string feito;
      if (acao < 25) {
        // "Incluir" of a row without role: it replaces the row taken back, if any.
        EntradaModelo e{false, medicos[sorteia(4)], 1 + sorteia(3), {}};
        feito = "include " + e.medico + " x" + std::to_string(e.qtd);
        Procedimento(*c, kSemEquipeModelo);
        Inclui(*c, {{"edCD_MEDICO", e.medico}, {"edQUANTIDADE", std::to_string(e.qtd)}});
        // The new row does not take the old one's place: the row taken back goes and the new one
        // stands at the end.
        if (retirada) remove(*retirada);
        modelo.push_back(e);
      } else if (acao < 42) {
        const std::vector<size_t> simples = entradas(false);
        if (simples.empty()) continue;
        const size_t k = simples[static_cast<size_t>(sorteia(static_cast<int>(simples.size())))];
        feito = "take back entry " + std::to_string(k);
        DuploClique(*c, LinhaDaEntrada(modelo, k));
        // Taking back a second row simply moves the take-back. The first one was never out of the
        // grid, so the model's entries stay as they are.
        retirada = k;
      } else if (acao < 62) {
        // A team typed in the procedure field: over a row taken back it is that row's edit.
        const EntradaModelo e = sorteiaEquipe();
        feito = "team entry";
        Procedimento(*c, kEquipeModelo);
        ASSERT_NO_FATAL_FAILURE(preencheEquipe(e)) << "step " << passo;
        if (retirada) remove(*retirada);
        modelo.push_back(e);
      } else if (acao < 77) {
        // Re-edit of one team: the dialog shows that team's members; its rows are replaced.
        const std::vector<size_t> equipes = entradas(true);
        if (equipes.empty()) continue;
        const size_t k = equipes[static_cast<size_t>(sorteia(static_cast<int>(equipes.size())))];
        // Any row of the team may be clicked, not just the surgeon's, and the dialog must show the
        // same members.
        const int linha = LinhaDaEntrada(modelo, k) + sorteia(static_cast<int>(modelo[k].membros.size()));
        feito = "re-edit entry " + std::to_string(k);
        DuploClique(*c, linha);
        ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvarEquipe"); })) << "step " << passo;
        for (const auto& [papel, campo] : papeis) {
          auto m = modelo[k].membros.find(papel);
          EXPECT_EQ(c->Text(std::string("ed") + campo), m == modelo[k].membros.end() ? "" : m->second)
              << "step " << passo << ": " << campo << " of the re-edited team";
        }
        // One time in three the team is saved as it was. Even then its rows are written again and
        // move to the end, which the model follows.
        const EntradaModelo e = sorteia(3) == 0 ? modelo[k] : sorteiaEquipe();
        ASSERT_NO_FATAL_FAILURE(preencheEquipe(e)) << "step " << passo;
        // Opening a team for editing ends the take-back of another row, which stays in the grid
        // unchanged. Clearing the index first means that the row is not removed along with the
        // team.
        retirada.reset();
        remove(k);
        modelo.push_back(e);
      } else if (acao < 92) {
        // "Excluir", confirmed: a row without role, or the one team of the row.
        if (modelo.empty()) continue;
        const size_t k = static_cast<size_t>(sorteia(static_cast<int>(modelo.size())));
        // The row is drawn within the team, because deleting any one of its rows has to remove the
        // whole team.
        const int linha = LinhaDaEntrada(modelo, k) + (modelo[k].equipe ? sorteia(static_cast<int>(modelo[k].membros.size())) : 0);
        feito = "delete entry " + std::to_string(k);
        c->Run([&] {
          TClientDataSet& rea = dmOvlu().cdsIntPRea;
          rea.First();
          for (int i = 0; i < linha; ++i) rea.Next();
        });
        Clica(*c, "btnExcluirRea");
        ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); })) << "step " << passo;
        Clica(*c, "btnSim");
        c->WaitIdle();
        remove(k);
      } else {
        // Save (a row taken back is kept as it was) and open the admission again.
        if (modelo.empty()) continue;
        feito = "save and reopen";
        Clica(*c, "btnSalvar");
        // The "Sim" box appears here only for a row taken back. The questions that come with a
        // normal save are left to Responde, which answers them with "Não".
        if (retirada) {
          ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSim"); })) << "step " << passo;
          Clica(*c, "btnSim");
        }
        ASSERT_NO_FATAL_FAILURE(Responde(*c)) << "step " << passo;
        retirada.reset();
        // The table is compared before the reopening, so a fault of the save is told apart from
        // one of the loading, which the comparison at the end of the step covers.
        ASSERT_EQ(gravados(), LinhasDoModelo(modelo)) << "step " << passo << " (" << feito << ")";
        // The new session is opened before the assignment destroys the old one, whose form has
        // already closed.
        c = Reabre(6000 + id);
      }
      ASSERT_EQ(grade(), LinhasDoModelo(modelo)) << "step " << passo << " (" << feito << ")";
    }
  }
}

// The marks on the imported requests and the realised rows belong to one save. A mark the database
// refuses must therefore undo the rows as well and leave the form open with its input.
TEST_F(RealizadosAIH, AMarkThatFailsFailsTheSaveAndKeepsTheForm) {
  b_->Executa("CREATE EXCEPTION E_RECUSA_MARCA 'marca recusada pelo teste'");
  // The trigger refuses an update of request 77 alone, so the marks of other requests are not
  // affected by it.
  b_->Executa("CREATE TRIGGER T_RECUSA_MARCA FOR RX_REQUISICAO BEFORE UPDATE AS BEGIN IF (NEW.RX_REQ_NUMERO = 77) "
              "THEN EXCEPTION E_RECUSA_MARCA; END");
  const char* const fontes[] = {
      "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (77, 'RX MARCA', '0202031179')",
      "INSERT INTO RX_REQUISICAO (CD_UNIDADE, RX_REQ_NUMERO, CD_MEDICO_SOLIC, ID_INTERNACAO) VALUES (1, 77, '905', "
      "600)",
      "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 77, 77, 'P')",
  };
  for (const char* sql : fontes) b_->Executa(sql);
  auto c = Abre(600, "0415010012");
  // Imports from the radiology. The item is in status 'P' and comes in as one row, whose source
  // the save then has to mark.
  c->Send(c->Id("btnProcedimentosRea"), "item", "1");
  c->WaitIdle();
  ASSERT_EQ(Linhas(*c), (Lista{"0202031179||905|0|0.0000|0.0000"})) << UltimaMensagemDaSessao(*c);
  // Salva cannot be used here, since Responde expects the form to close and this save must fail.
  Clica(*c, "btnSalvar");
  // The companion's question answered No.
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
  Clica(*c, "btnNão");
  EXPECT_TRUE(c->WaitFor([&] {
    return UltimaMensagemDaSessao(*c) == "Não foi possível marcar os lançamentos importados!";
  })) << UltimaMensagemDaSessao(*c);
  c->WaitIdle();
  EXPECT_EQ(c->Text("lblResultado"), "aberto");
  // Nothing written, the imported row still in the form.
  EXPECT_EQ(b_->Linhas("SELECT COUNT(*) FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = 600"), Lista{"0"});
  EXPECT_EQ(b_->Linhas("SELECT COALESCE(FLG_AIH, '-') FROM RX_REQUISICAO WHERE RX_REQ_NUMERO = 77"), Lista{"-"});
  // The grid still has the imported row, so the clerk can try the save again without importing a
  // second time.
  EXPECT_EQ(Linhas(*c), (Lista{"0202031179||905|0|0.0000|0.0000"}));
}

}  // namespace
}  // namespace orv
