// The production launch form driven through the session protocol on a fresh embedded database with
// tests/model/producao.sql and tests/outpatient/lancar_bpa.sql: the four kinds' opening and saves, the
// sheet grids' rules and the pre-launch, the SADT sheet with its requisition, and failed saves.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "outpatient/f_lancar_bpa.h"
#include "platform/data/errors.h"
#include "shell/u_dm_principal.h"
#include "tests/outpatient/lancar_teste.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Opens the launch form on the number and kind typed; lblResultado tells the modal result.
class TfrmAbreLancarBpa : public web::Form {
 public:
  TfrmAbreLancarBpa() : Form("frmAbreLancarBpa") {
    SetCaption("Lançar");
    auto* ficha = Add<web::Edit>("edFicha");
    auto* tipo = Add<web::Edit>("edTipo");
    auto* resultado = Add<web::Label>("lblResultado", "");
    // The label is set only after ShowModal returns, so it stays empty while the launch form is
    // open. The tests use that to tell an open form from a closed one.
    Add<web::Button>("btnAbre", "Abrir")->OnClick = [ficha, tipo, resultado] {
      TfrmLancar_BPA& f = frmLancar_BPA();
      // The number and kind have to be in place before ShowModal, since they choose the record and
      // the page the form opens on. std::stoi throws on text that is not a number, so both edits
      // must be filled before the click.
      f.Ficha = std::stoi(ficha->Text());
      f.SetTag(std::stoi(tipo->Text()));
      resultado->SetCaption(std::to_string(f.ShowModal()));
    };
  }
};

// One database serves the whole suite, so what a test saves is still there for the tests after it.
// Tests therefore either use a record no other test changes, reset the column they check, or build
// on the earlier value. Each test opens its own sessions.
class LancarBpa : public ::testing::Test {
 protected:
  // release() hands the ownership to the static pointer, and TearDownTestSuite deletes it. A
  // derived fixture inherits both functions, so they run again for its suite and b_ must be free
  // for reuse by then.
  static void SetUpTestSuite() { b_ = test::BancosLancamento().release(); }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }
  // A session at unit 31 showing record `ficha` of kind `tipo`; `bloqueio` is the institution switch.
  std::unique_ptr<TestClient> Abre(int ficha, int tipo, bool bloqueio = false) {
    auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreLancarBpa>(); });
    // The unit and the switch are set inside the session and before the click, because the form
    // already acts on them while it opens: the closed competence message and the disabled save
    // depend on the switch.
    c->Run([bloqueio] {
      dm().AbreUnidadeAtual(31);
      dmOvlu().vBloquearCompFechada = bloqueio;
    });
    Clica(*c, "btnAbre", {{"edFicha", std::to_string(ficha)}, {"edTipo", std::to_string(tipo)}});
    // EXPECT and not ASSERT, as a fatal assertion needs a function returning void. A form that
    // failed to open is reported here and the caller still gets the session.
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    return c;
  }
  // Runs `f` inside the session, where frmLancar_BPA() gives that session's form. Callers capture
  // locals by reference and read them right after the call, so values are copied out as text
  // rather than keeping references to the form.
  template <class F>
  static void NoForm(TestClient& c, F f) {
    c.Run([&] { f(frmLancar_BPA()); });
  }
  // Sets fields of a new row of `ds` and posts it, as typing them would; "" when it was posted, else
  // the row stays in insert and the last message shown is returned.
  static std::string Linha(TestClient& c, TClientDataSet TfrmLancar_BPADados::*ds,
                           const std::vector<std::pair<std::string, std::string>>& campos, bool posta = true) {
    bool recusada = false;
    // Counting the messages first lets the wait below recognise a new one even when its text
    // equals the previous message.
    const size_t antes = MensagensDaSessao(c).size();
    c.Run([&] {
      TClientDataSet& d = frmLancar_BPA().*ds;
      d.Append();
      for (const auto& [campo, valor] : campos) {
        // An empty value means null here, not an empty string: {"VALOR", ""} clears the field.
        if (valor.empty())
          d.FieldByName(campo).Clear();
        else
          d.FieldByName(campo).SetAsString(valor);
      }
      // With `posta` false the row is left as typed, for tests of what setting a field does by
      // itself. Post is also skipped when setting the fields has already taken the dataset out of
      // insert.
      if (!posta || d.State() != data::dsInsert) return;
      try {
        d.Post();
      } catch (const data::EAbort&) {
        // Only EAbort counts as a refusal by the form's rules, whose reason is shown as a message.
        // Another exception is not caught here.
        recusada = true;
      }
    });
    if (!recusada) return "";
    // The message may be recorded after Run has returned, so it is awaited outside the session
    // call.
    c.WaitFor([&] { return MensagensDaSessao(c).size() > antes; });
    return test::UltimaMensagemDaSessao(c);
  }
  static std::string Resultado(TestClient& c) {
    // Waits for the form to close: "1" comes from a completed save and "2" from cancel. If it
    // never closes, the text returned is still empty and the caller's comparison fails.
    c.WaitFor([&] { return !c.Text("lblResultado").empty(); });
    return c.Text("lblResultado");
  }
  std::string Uma(const std::string& sql) {
    // Reads the stored rows from the database and not from the form's datasets, so it tells what a
    // save really wrote. "(nenhuma)" marks a query without rows; a null column has to be made
    // visible by the query itself, which is why many use COALESCE with '-'.
    const Lista l = b_->Linhas(sql);
    return l.empty() ? "(nenhuma)" : l.front();
  }
  static BancosTabelas* b_;
};
BancosTabelas* LancarBpa::b_ = nullptr;

TEST_F(LancarBpa, SheetWithoutOwnProcedureIsRefusedAndCancelWritesNothing) {
  auto c = Abre(3104, TfrmLancar_BPA::kFicha);
  Lista estado;
  // Sheet 3104 opens with one row in cdsEnf and none in cdsProFic. The row in cdsEnf does not
  // satisfy the save: the procedure it demands must be in cdsProFic.
  NoForm(*c, [&](TfrmLancar_BPA& f) {
    estado = {f.pcPrincipal->ActivePage()->Name(), f.pcFicha->ActivePage()->Name(),
              std::to_string(f.cdsEnf.RecordCount()), std::to_string(f.cdsProFic.RecordCount()),
              f.MaskText().empty() ? "sem máscara" : f.MaskText()};
  });
  EXPECT_EQ(estado, (Lista{"tsFicha", "tsFicha_Profissional", "1", "0", "sem máscara"}));
  Clica(*c, "btnSalvar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "É obrigatório o lançamento de pelo menos 1 PROCEDIMENTO!");
  EXPECT_TRUE(c->Has("btnSalvar"));
  Clica(*c, "btnCancelar");
  EXPECT_EQ(Resultado(*c), "2");
  // A completed sheet save sets POSCONSULTA to 'S', so a null here shows that neither the refused
  // save nor the cancel wrote the sheet.
  EXPECT_EQ(Uma("SELECT COALESCE(POSCONSULTA, '-') FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3104"),
            "-");
}

TEST_F(LancarBpa, FirstProfessionalOfASheetWithoutRowsPreLaunchesHisProcedures) {
  {
    SCOPED_TRACE("sheet without production rows");
    auto c = Abre(3101, TfrmLancar_BPA::kFicha);
    // Only the professional is typed and nothing is posted; the two rows read next come from
    // setting CD_MEDICO alone. Each has the speciality 301 and one of the procedures P01 and P02.
    EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsEnf, {{"CD_MEDICO", "Q1"}}, false), "");
    const Lista linhas = test::Coluna(
        *c, []() -> TClientDataSet& { return frmLancar_BPA().cdsEnf; }, "CD_MEDICO|CD_ESPEC|CD_PROCED");
    EXPECT_EQ(linhas, (Lista{"Q1|301|P01", "Q1|301|P02"})) << ::testing::PrintToString(MensagensDaSessao(*c));
    std::string provisorios;
    NoForm(*c, [&](TfrmLancar_BPA& f) {
      for (f.cdsEnf.First(); !f.cdsEnf.Eof(); f.cdsEnf.Next())
        provisorios += f.cdsEnf.FieldByName("NPRODUCAO").AsString() + ";";
      provisorios += std::to_string(f.NumeroProvisorio);
    });
    // Distinct provisional numbers; the running number is back at 0.
    EXPECT_EQ(provisorios, "1;2;0");
  }
  {
    SCOPED_TRACE("sheet with a production row");
    auto c = Abre(3102, TfrmLancar_BPA::kFicha);
    // Sheet 3102 already has a production row, so the same professional fills in his speciality
    // but launches no procedures.
    Linha(*c, &TfrmLancar_BPADados::cdsEnf, {{"CD_MEDICO", "Q1"}}, false);
    // The new row is still being inserted, alone beside the stored one.
    std::string linha;
    NoForm(*c, [&](TfrmLancar_BPA& f) {
      TClientDataSet& d = f.cdsEnf;
      // The count covers stored rows only, while the fields read are those of the row being
      // inserted. "1|Q1|301||insert" is thus one stored row beside a pending one whose procedure
      // is still empty.
      linha = std::to_string(d.RecordCount()) + "|" + d.FieldByName("CD_MEDICO").AsString() + "|" +
              d.FieldByName("CD_ESPEC").AsString() + "|" + d.FieldByName("CD_PROCED").AsString() + "|" +
              (d.State() == data::dsInsert ? "insert" : "-");
    });
    EXPECT_EQ(linha, "1|Q1|301||insert");
  }
}

TEST_F(LancarBpa, OtherProcedureRowChecks) {
  // All cases share one session, so each refused row has to be cancelled before the next is
  // appended. Q6 is usable on this empty sheet because choosing him launches no procedures: his
  // row without one stays as typed and is refused.
  auto c = Abre(3101, TfrmLancar_BPA::kFicha);
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> campos;
    std::string mensagem;
  };
  const Caso casos[] = {
      {"psychosocial",
       {{"CD_MEDICO", "Q6"}, {"CD_PROCED", "PAA"}},
       "Este tipo de procedimento (PSI) só pode ser lançado para o profissional da ficha!"},
      {"no professional", {{"CD_PROCED", "P01"}}, "Informe o profissional responsável pelo procecimento!"},
      {"no procedure", {{"CD_MEDICO", "Q6"}}, "Informe o procedimento realizado!"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsEnf, k.campos), k.mensagem);
    c->Run([] { frmLancar_BPA().cdsEnf.Cancel(); });
  }
  // An inactive professional, or one of other units only, is refused and cleared.
  const std::pair<const char*, const char*> recusados[] = {
      {"Q2", "Este Profissional está inativo!"}, {"Q3", "Este Profissional não está vinculado à unidade atual!"}};
  for (const auto& [medico, mensagem] : recusados) {
    SCOPED_TRACE(medico);
    // These refusals come from setting the field and not from Post. Linha returns at once when it
    // does not post, so the message has to be counted and awaited here.
    const size_t antes = MensagensDaSessao(*c).size();
    Linha(*c, &TfrmLancar_BPADados::cdsEnf, {{"CD_MEDICO", medico}}, false);
    EXPECT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
    // rfind from position 0 is a prefix test: the message may go on after the expected text.
    EXPECT_EQ(test::UltimaMensagemDaSessao(*c).rfind(mensagem, 0), 0u) << test::UltimaMensagemDaSessao(*c);
    // Starts as "?" so that a cleared field, read as "", differs from a value that was never read.
    std::string medico_linha = "?";
    NoForm(*c, [&](TfrmLancar_BPA& f) {
      medico_linha = f.cdsEnf.FieldByName("CD_MEDICO").AsString();
      f.cdsEnf.Cancel();
    });
    EXPECT_EQ(medico_linha, "");
  }
}

TEST_F(LancarBpa, PsychosocialSheetProcedureTestsTheSheetsFields) {
  auto c = Abre(3101, TfrmLancar_BPA::kFicha);
  // The sheet's own grid takes PAA as far as the professional is concerned, unlike cdsEnf, and
  // goes on to test the sheet's admission date.
  EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsProFic, {{"CD_PROCED", "PAA"}}),
            "A data de admissão do paciente é obrigatória para este procedimento!");
  std::string raas;
  // The refused row is still in insert, so the fields that choosing the procedure filled in can be
  // read from it: FLG_RAAS is "S" and the group is "00".
  NoForm(*c, [&](TfrmLancar_BPA& f) {
    raas = f.cdsProFic.FieldByName("FLG_RAAS").AsString() + "|" + f.cdsProFic.FieldByName("CD_GRUPOATEND").AsString();
  });
  EXPECT_EQ(raas, "S|00");
}

TEST_F(LancarBpa, SheetSaveWritesTheSheetAndBothGrids) {
  // Clears the mark of an earlier save, so that the 'S' checked below can only come from this one.
  b_->Executa("UPDATE FICHAATENDIMENTO SET POSCONSULTA = NULL WHERE CD_UNIDADE = 31 AND NFICHA = 3104");
  auto c = Abre(3104, TfrmLancar_BPA::kFicha);
  EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsProFic, {{"CD_PROCED", "P01"}}), "");
  // A blank VALOR is stored as 0.
  EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsEnf, {{"CD_MEDICO", "Q6"}, {"CD_PROCED", "P02"}, {"VALOR", ""}}), "");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(Resultado(*c), "1") << ::testing::PrintToString(MensagensDaSessao(*c));
  // Joining with || gives null if either side is null, so this one comparison shows that both
  // columns were written.
  EXPECT_EQ(Uma("SELECT POSCONSULTA || '|' || IDADE FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3104"),
            "S|33");
  EXPECT_EQ(Uma("SELECT COUNT(*) FROM PROCEDFICHA WHERE CD_UNIDADE = 31 AND NFICHA = 3104 AND CD_PROCED = 'P01'"), "1");
  // The rows are the one 3104 already had and the new one, in the order of their numbers. A null
  // VALOR would make the whole text null, so "Q6|0|F" also proves the stored zero.
  EXPECT_EQ(b_->Linhas("SELECT CD_MEDICO || '|' || CAST(VALOR AS INTEGER) || '|' || FLG_ORIGEM FROM PRODUCAO "
                       "WHERE CD_UNIDADE = 31 AND NFICHA = 3104 ORDER BY NPRODUCAO"),
            (Lista{"Q6|0|F", "Q6|0|F"}));
}

// A sheet stored without its type is refused naming the sheet and the type, and nothing is written.
TEST_F(LancarBpa, ASheetWithoutItsTypeIsRefusedNamingIt) {
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_ESPEC, CD_MEDICO) VALUES "
              "(31, 3199, 8001, '2024-03-05', '08:00', '301', 'Q1')");
  auto c = Abre(3199, TfrmLancar_BPA::kFicha);
  // A valid procedure is added first, so the refusal cannot be the one for a sheet without
  // procedures.
  EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsProFic, {{"CD_PROCED", "P01"}}), "");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c),
            "A ficha 3199 da unidade 31 não tem o tipo de ficha (CD_TIPOFICHA) e não pode ser conferida. O tipo é "
            "dado pelo atendimento que registrou a ficha: corrija-a lá.");
  EXPECT_TRUE(c->Has("btnSalvar"));
  EXPECT_EQ(Uma("SELECT COALESCE(POSCONSULTA, '-') FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3199"), "-");
  EXPECT_EQ(Uma("SELECT COUNT(*) FROM PROCEDFICHA WHERE CD_UNIDADE = 31 AND NFICHA = 3199"), "0");
}

TEST_F(LancarBpa, ClosedCompetenceOpensWithItsMessageAndSaveDisabled) {
  struct Caso {
    int ficha, tipo;
    bool bloqueio;
    std::string mensagem;
  };
  const std::string atendimento =
      "A competência a qual a data deste lançamento pertence já foi fechada anteriormente.\rEsse atendimento não "
      "poderá ser alterado!";
  const std::string lancamento =
      "A competência a qual a data deste lançamento pertence já foi fechada anteriormente.\rEsse lançamento não "
      "poderá ser alterado!";
  // Record 3401 appears with the switch on and off to show that the switch alone decides. The
  // production case has it on and still opens without a message, and the sheet's wording differs
  // from the surveillance one.
  const Caso casos[] = {
      {3105, TfrmLancar_BPA::kFicha, true, atendimento},
      {3401, TfrmLancar_BPA::kVigilancia, true, lancamento},
      {3401, TfrmLancar_BPA::kVigilancia, false, ""},
      {3201, TfrmLancar_BPA::kProducao, true, ""},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::to_string(k.ficha) + (k.bloqueio ? " on" : " off"));
    auto c = Abre(k.ficha, k.tipo, k.bloqueio);
    bool salvar = false;
    std::string estado;
    NoForm(*c, [&](TfrmLancar_BPA& f) {
      salvar = f.btnSalvar->Enabled();
      // The record is expected in edit in every case, even where saving is disabled: the block
      // acts on the button and not on the dataset state.
      estado = std::to_string(static_cast<int>(f.Registro().State()));
    });
    const Lista m = MensagensDaSessao(*c);
    if (k.mensagem.empty()) {
      EXPECT_TRUE(m.empty()) << ::testing::PrintToString(m);
      EXPECT_TRUE(salvar);
    } else {
      ASSERT_EQ(m.size(), 1u);
      // The message box shows the line break as such.
      EXPECT_EQ(m[0].substr(0, 40), k.mensagem.substr(0, 40));
      EXPECT_NE(m[0].find(k.mensagem.substr(k.mensagem.find('\r') + 1)), std::string::npos) << m[0];
      EXPECT_FALSE(salvar);
    }
    EXPECT_EQ(estado, std::to_string(static_cast<int>(data::dsEdit)));
  }
}

TEST_F(LancarBpa, OtherProductionSavesWithoutProfessionalButNotWithAGenericOne) {
  {
    auto c = Abre(3201, TfrmLancar_BPA::kProducao);
    // The field is cleared in the dataset directly, and the save must accept the null and store
    // it.
    c->Run([] { dmOvlu().cdsProd.FieldByName("CD_MEDICO").Clear(); });
    Clica(*c, "btnSalvar");
    EXPECT_EQ(Resultado(*c), "1") << ::testing::PrintToString(MensagensDaSessao(*c));
    EXPECT_EQ(Uma("SELECT COALESCE(CD_MEDICO, '-') FROM PRODUCAO WHERE CD_UNIDADE = 31 AND NPRODUCAO = 3201"), "-");
  }
  {
    auto c = Abre(3201, TfrmLancar_BPA::kProducao);
    c->Run([] { dmOvlu().cdsProd.FieldByName("CD_MEDICO").SetAsString("QG"); });
    // Setting the field in the dataset does not pass through the edit control, so its exit event
    // is sent by hand, as leaving the edit would.
    c->Send(c->Id("dbeCD_MEDICO_Producao"), "exit");
    c->WaitIdle();
    Clica(*c, "btnSalvar");
    EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "O profissional não pode ser um genérico!");
    EXPECT_TRUE(c->Has("btnSalvar"));
    // The null was stored by the block above. Finding it unchanged shows that the refused save did
    // not write "QG", so the two blocks must keep their order.
    EXPECT_EQ(Uma("SELECT COALESCE(CD_MEDICO, '-') FROM PRODUCAO WHERE CD_UNIDADE = 31 AND NPRODUCAO = 3201"), "-");
  }
}

TEST_F(LancarBpa, SexOfAProductionRowStoresOneLetter) {
  auto c = Abre(3201, TfrmLancar_BPA::kProducao);
  // The choice goes through the combo, so its conversion of the item text to the stored letter is
  // what is tested; the field is then read from the dataset.
  c->Change("cbSexo_Producao", "NAO SE APLICA");
  c->WaitIdle();
  std::string sexo;
  c->Run([&] { sexo = dmOvlu().cdsProd.FieldByName("SEXO").AsString(); });
  EXPECT_EQ(sexo, "N");
}

TEST_F(LancarBpa, OneSpecialityIsFilledAndSeveralOpenTheChooser) {
  auto c = Abre(3201, TfrmLancar_BPA::kProducao);
  // Presets speciality 302 before each exit so that a replacement is visible. Q1 has a single
  // speciality, and 302 becomes 301 without a chooser; Q4 has several, and cancelling the chooser
  // must leave 302 as it was.
  auto sai = [&](const char* medico) {
    c->Run([medico] {
      TClientDataSet& p = dmOvlu().cdsProd;
      p.FieldByName("CD_ESPEC").SetAsString("302");
      p.FieldByName("CD_MEDICO").SetAsString(medico);
    });
    c->Send(c->Id("dbeCD_MEDICO_Producao"), "exit");
    c->WaitIdle();
  };
  sai("Q1");
  std::string espec;
  c->Run([&] { espec = dmOvlu().cdsProd.FieldByName("CD_ESPEC").AsString(); });
  EXPECT_EQ(espec, "301");
  Lista formas = c->FormsShown();
  EXPECT_EQ(std::count(formas.begin(), formas.end(), "frmEspecialidade_Profissional:modal"), 0);
  sai("Q4");
  // Fatal, since without the chooser there is nothing to cancel and the checks after it would say
  // nothing.
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btncancel"); }));
  Clica(*c, "btncancel");
  c->WaitIdle();
  c->Run([&] { espec = dmOvlu().cdsProd.FieldByName("CD_ESPEC").AsString(); });
  EXPECT_EQ(espec, "302");
  // The list is read after the chooser was cancelled and must still have it exactly once, so it
  // serves as a record of the forms shown.
  formas = c->FormsShown();
  EXPECT_EQ(std::count(formas.begin(), formas.end(), "frmEspecialidade_Profissional:modal"), 1)
      << ::testing::PrintToString(formas);
}

TEST_F(LancarBpa, SurveillanceSaveChecks) {
  auto c = Abre(3401, TfrmLancar_BPA::kVigilancia);
  c->Run([] { dmOvlu().cdsVisa.FieldByName("CD_AGENTE").Clear(); });
  Clica(*c, "btnSalvar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "O agente é obrigatório !");
  // The refused save leaves the same record open, so filling in the agent is enough for the next
  // click to save it.
  c->Run([] { dmOvlu().cdsVisa.FieldByName("CD_AGENTE").SetAsString("A1"); });
  Clica(*c, "btnSalvar");
  EXPECT_EQ(Resultado(*c), "1") << ::testing::PrintToString(MensagensDaSessao(*c));
}

// A save the database refuses keeps the form open with what was typed; after the cause is gone the
// same edit saves.
TEST_F(LancarBpa, RefusedSaveKeepsTheFormOpenWithTheTypedRows) {
  // The trigger refuses while the marker row exists.
  b_->Executa("CREATE EXCEPTION E_LANCAR_BPA 'producao recusada'");
  // The trigger looks for this row at each insert, so the refusal can be switched off by deleting
  // it, without dropping the trigger, which stays in the database for later tests.
  b_->Executa("INSERT INTO PK (TABELA, ID) VALUES ('RECUSA_PRODUCAO', 0)");
  b_->Executa(
      "CREATE TRIGGER T_LANCAR_BPA FOR PRODUCAO BEFORE INSERT AS BEGIN "
      "IF (NEW.NFICHA = 3102 AND EXISTS (SELECT 1 FROM PK WHERE TABELA = 'RECUSA_PRODUCAO')) THEN "
      "EXCEPTION E_LANCAR_BPA; END");
  auto c = Abre(3102, TfrmLancar_BPA::kFicha);
  EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsEnf, {{"CD_MEDICO", "Q6"}, {"CD_PROCED", "P01"}}), "");
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->Has("btnSalvar"));
  EXPECT_TRUE(c->Text("lblResultado").empty());
  Lista linhas = test::Coluna(
      *c, []() -> TClientDataSet& { return frmLancar_BPA().cdsEnf; }, "CD_MEDICO|CD_PROCED");
  // The stored row and the typed one are both still in the grid, each once, so the failed save
  // neither lost nor repeated a row.
  EXPECT_EQ(linhas, (Lista{"Q6|P02", "Q6|P01"}));
  std::string estado;
  c->Run([&] { estado = std::to_string(static_cast<int>(dmOvlu().cdsPos.State())); });
  EXPECT_EQ(estado, std::to_string(static_cast<int>(data::dsEdit)));
  // The database refused a row of PRODUCAO, and the sheet's own mark is absent too: the save is
  // all or nothing.
  EXPECT_EQ(Uma("SELECT COALESCE(POSCONSULTA, '-') FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3102"),
            "-");
  b_->Executa("DELETE FROM PK WHERE TABELA = 'RECUSA_PRODUCAO'");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(Resultado(*c), "1") << ::testing::PrintToString(MensagensDaSessao(*c));
  EXPECT_EQ(Uma("SELECT POSCONSULTA FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3102"), "S");
  // One row was there before and one was typed. A third would mean that the retry had inserted the
  // new row twice.
  EXPECT_EQ(Uma("SELECT COUNT(*) FROM PRODUCAO WHERE CD_UNIDADE = 31 AND NFICHA = 3102"), "2");
}

// Inherits the suite set-up, which runs again for this suite, so these tests do not see the
// records or triggers left by the LancarBpa ones.
class LancarSadt : public LancarBpa {
 protected:
  static void Responde(TestClient& c, bool sim) {
    // A fatal failure in a helper leaves only the helper; the calling test goes on and fails in
    // its own checks.
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnSim"); }));
    Clica(c, sim ? "btnSim" : "btnNão");
    c.WaitIdle();
  }
  void Data(TestClient& c, const Date& d) {
    c.Run([&] { dmOvlu().cdsSADT.FieldByName("DATA").SetAsDate(d); });
  }
  std::string Datas() {
    // Gives the sheet's date and its requisition's date as one text, such as
    // "2024-03-07|2024-03-06", read from the database. Without a linked requisition the join has
    // no row and the result is "(nenhuma)".
    return Uma(
        "SELECT S.DATA || '|' || R.DT_REQUER FROM SADT S JOIN EX_REQUISICAO R ON R.CD_UNIDADE = S.CD_UNIDADE "
        "AND R.NR_REQUI = S.NR_REQUI WHERE S.CD_UNIDADE = 31 AND S.NFICHA = 3301");
  }
};

TEST_F(LancarSadt, QuantityBelowOneAndPsychosocialAreRefused) {
  auto c = Abre(3301, TfrmLancar_BPA::kSADT);
  // Zero and negative quantities share one message. PAA is refused here whatever else the row
  // holds, as it belongs to an attendance sheet.
  const std::pair<std::vector<std::pair<std::string, std::string>>, std::string> casos[] = {
      {{{"CD_PROCED", "P02"}, {"QTD", "0"}}, "A quantidade de procedimentos realizados não pode ser 0 (zero)!"},
      {{{"CD_PROCED", "P02"}, {"QTD", "-1"}}, "A quantidade de procedimentos realizados não pode ser 0 (zero)!"},
      {{{"CD_PROCED", "PAA"}},
       "Este tipo de procedimento (PSI) só pode ser atribuído à uma Ficha de Atendimento (FA)!"},
  };
  for (const auto& [campos, mensagem] : casos) {
    EXPECT_EQ(Linha(*c, &TfrmLancar_BPADados::cdsProSADT, campos), mensagem);
    c->Run([] { frmLancar_BPA().cdsProSADT.Cancel(); });
  }
}

// The blocks build on each other's stored dates and must keep their order: "no" moves only the
// sheet to the 7th, "yes" moves both to the 8th, and the last two start from those equal dates.
TEST_F(LancarSadt, RequisitionDateMovesWithTheSheetOnYesOnly) {
  {
    SCOPED_TRACE("no");
    auto c = Abre(3301, TfrmLancar_BPA::kSADT);
    Data(*c, Date::FromYMD(2024, 3, 7));
    // The save stops at the question about the requisition, so the modal result can be awaited
    // only after Responde has answered.
    c->Click("btnSalvar");
    Responde(*c, false);
    EXPECT_EQ(Resultado(*c), "1") << ::testing::PrintToString(MensagensDaSessao(*c));
    EXPECT_EQ(Datas(), "2024-03-07|2024-03-06");
  }
  {
    SCOPED_TRACE("yes");
    auto c = Abre(3301, TfrmLancar_BPA::kSADT);
    Data(*c, Date::FromYMD(2024, 3, 8));
    c->Click("btnSalvar");
    Responde(*c, true);
    EXPECT_EQ(Resultado(*c), "1") << ::testing::PrintToString(MensagensDaSessao(*c));
    EXPECT_EQ(Datas(), "2024-03-08|2024-03-08");
  }
  {
    SCOPED_TRACE("same date: no question");
    auto c = Abre(3301, TfrmLancar_BPA::kSADT);
    Clica(*c, "btnSalvar");
    EXPECT_EQ(Resultado(*c), "1");
    EXPECT_FALSE(c->Has("btnSim"));
  }
  {
    SCOPED_TRACE("the requisition's update refused");
    b_->Executa("CREATE EXCEPTION E_REQUISICAO 'requisicao bloqueada'");
    b_->Executa("INSERT INTO PK (TABELA, ID) VALUES ('RECUSA_REQUISICAO', 0)");
    b_->Executa(
        "CREATE TRIGGER T_REQUISICAO FOR EX_REQUISICAO BEFORE UPDATE AS BEGIN "
        "IF (EXISTS (SELECT 1 FROM PK WHERE TABELA = 'RECUSA_REQUISICAO')) THEN EXCEPTION E_REQUISICAO; END");
    auto c = Abre(3301, TfrmLancar_BPA::kSADT);
    Data(*c, Date::FromYMD(2024, 3, 9));
    c->Click("btnSalvar");
    Responde(*c, true);
    EXPECT_TRUE(c->Has("btnSalvar"));
    EXPECT_FALSE(MensagensDaSessao(*c).empty());
    // The refused update of the requisition takes the sheet's change back with it: both dates
    // remain the 8th in the database, while the open form still holds the typed 9th.
    EXPECT_EQ(Datas(), "2024-03-08|2024-03-08");
    std::string data;
    c->Run([&] { data = dmOvlu().cdsSADT.FieldByName("DATA").AsDate().FormatBR(); });
    EXPECT_EQ(data, "09/03/2024");
    // Removing the row makes the trigger harmless, so later updates of a requisition in this
    // database are not refused.
    b_->Executa("DELETE FROM PK WHERE TABELA = 'RECUSA_REQUISICAO'");
  }
}

}  // namespace
}  // namespace orv
