// The dialogs an account is started with, driven through the session protocol on a fresh embedded
// database: the kind and number inputs, the attendance-sheet lookup and the SADT order lookup.
#include <gtest/gtest.h>

#include <algorithm>

#include "insurer/f_input_abertura_conta.h"
#include "insurer/f_input_tipo_conta.h"
#include "insurer/f_pesq_ficha_atendimento.h"
#include "insurer/f_pesq_sadt.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Shows one dialog per button; lblResultado gets "modal result|value read".
class TfrmDialogos : public web::Form {
 public:
  // Each button runs one dialog modally and writes its outcome only after ShowModal returns, so an
  // empty lblResultado means no dialog has closed yet. The two edits carry settings from the test
  // to the handlers, which read them at the moment of the click.
  TfrmDialogos() : Form("frmDialogos") {
    SetCaption("Dialogos");
    auto* tag = Add<web::Edit>("edTagHost");
    auto* unidade = Add<web::Edit>("edSomenteUnidade");
    lblResultado = Add<web::Label>("lblResultado");
    // The "|" is written even when the value is empty, so a cancelled lookup still leaves a
    // non-empty caption for Resultado to find.
    auto resultado = [this](int r, const std::string& valor) {
      lblResultado->SetCaption(std::to_string(r) + "|" + valor);
    };
    Add<web::Button>("btnTipo", "Tipo")->OnClick = [resultado] {
      TfrmInputTipoConta& f = frmInputTipoConta();
      const int r = f.ShowModal();
      resultado(r, f.TipoConta());
    };
    Add<web::Button>("btnAbertura", "Abertura")->OnClick = [resultado, tag] {
      TfrmInputAberturaConta& f = frmInputAberturaConta();
      // std::stoi throws on an empty string, hence the "0" for an edit nobody filled.
      f.SetTag(std::stoi(tag->Text().empty() ? "0" : tag->Text()));
      const int r = f.ShowModal();
      // Caption and typed number are joined with no separator: Tag 2 and 123 give "Número da
      // SADT:123" after the bar.
      resultado(r, f.lbAbertura->Caption() + f.edNumeroInternacao->Text());
    };
    Add<web::Button>("btnFicha", "Ficha")->OnClick = [resultado, unidade] {
      TfrmPesq_FichaAtendimento& f = frmPesq_FichaAtendimento();
      // Assigned before every opening from this host. Only an exact "S" turns it on; an empty edit
      // or "N" turns it off.
      f.vSomenteUnidadeAtual = unidade->Text() == "S";
      const int r = f.ShowModal();
      // The row is read only on mrOk, so after a cancel the value part stays empty whatever row
      // the cursor was on.
      resultado(r, r == web::mrOk ? f.cdsPesquisa.FieldByName("NFICHA").AsString() : "");
    };
    Add<web::Button>("btnSADT", "SADT")->OnClick = [resultado] {
      TfrmPesq_SADT& f = frmPesq_SADT();
      const int r = f.ShowModal();
      resultado(r, r == web::mrOk ? f.cdsLista.FieldByName("NFICHA").AsString() : "");
    };
  }
  web::Label* lblResultado;
};

// Today at unit 1: sheet 50 of MARIA DA SILVA with PEDRO, 56 in observation discharged yesterday, 57 in
// observation, 58 discharged tomorrow, 59 with an absence reason; 53 of ANA PAULA at unit 2; 55 yesterday.
// SADT orders 70 and 71 at unit 1, 72 at unit 2.
const char* const kDadosPesquisasContaTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'UNIDADE DOIS')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (2, 'OUTRO') MATCHING (CODIGO)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (10, 'SAUDE MAIS', '1')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (100, 'MARIA DA SILVA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (101, 'JOSE SOUZA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (102, 'ANA PAULA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('P1', 'PEDRO')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO, CD_MEDICO, POSCONSULTA) "
    "VALUES (1, 50, 100, CURRENT_DATE, 10, 'P1', 'S')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA) VALUES (2, 53, 102, CURRENT_DATE)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA) VALUES (1, 55, 101, CURRENT_DATE - 1)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, FLG_OBSERVACAO, DT_ALTA, HR_ALTA) "
    "VALUES (1, 56, 101, CURRENT_DATE, 'A', CURRENT_DATE - 1, '10:00')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, FLG_OBSERVACAO) VALUES (1, 57, 101, "
    "CURRENT_DATE, 'S')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, FLG_OBSERVACAO, DT_ALTA, HR_ALTA) "
    "VALUES (1, 58, 101, CURRENT_DATE, 'A', CURRENT_DATE + 1, '10:00')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MOTIVO_FALTA) VALUES (1, 59, 101, "
    "CURRENT_DATE, 3)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 70, 100, '2024-03-05', 10)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 71, 101, '2024-03-06', 10)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (2, 72, 100, '2024-03-06', 10)",
};

// All tests of the suite share one database, loaded once, while every test opens its own sessions.
// The sheet dates are relative to the day of loading. No test here adds sheets or orders, but the
// lookup's saved preferences do pass from one test to the next.
class PesquisasConta : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosPesquisasContaTest) b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }
  // Opens a session for the given user code and makes unit 1 the working unit, which the SADT
  // lookup and the other-unit check depend on. The user matters only where preferences are
  // compared.
  std::unique_ptr<TestClient> Sessao(const std::string& usuario = "1") {
    auto c = b_->Abre(usuario, [] { return std::make_unique<TfrmDialogos>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    return c;
  }
  // Opens the dialog of `botao` and waits for its control `controle`.
  static void Mostra(TestClient& c, const std::string& botao, const std::string& controle,
                     const std::vector<std::pair<std::string, std::string>>& campos = {}) {
    c.Run([&] {});
    Clica(c, botao, campos);
    // A fatal assertion leaves only this helper, which is also why it must return void. The
    // failure is recorded, but the calling test goes on to its next line.
    ASSERT_TRUE(c.WaitFor([&] { return c.Has(controle); }));
  }
  static std::string Resultado(TestClient& c) {
    // The host never empties the label, so a second dialog in the same session would give back the
    // first one's result at once; take one result per session. If the wait runs out, the empty
    // text makes the caller's comparison fail.
    c.WaitFor([&] { return !c.Text("lblResultado").empty(); });
    return c.Text("lblResultado");
  }
  // Numbers are compared as text and sorted, so the expected lists must be in text order and the
  // order of the grid does not matter.
  static Lista Numeros(TestClient& c, data::TClientDataSet& (*lista)()) {
    Lista l = test::Coluna(c, lista, "NFICHA");
    std::sort(l.begin(), l.end());
    return l;
  }
  static data::TClientDataSet& Fichas() { return frmPesq_FichaAtendimento().cdsPesquisa; }
  static data::TClientDataSet& Sadts() { return frmPesq_SADT().cdsLista; }

  static BancosTabelas* b_;
};
BancosTabelas* PesquisasConta::b_ = nullptr;

TEST_F(PesquisasConta, KindAndNumberInputs) {
  const std::string ok = std::to_string(web::mrOk), cancela = std::to_string(web::mrCancel);
  {
    auto c = Sessao();
    Mostra(*c, "btnTipo", "cbTipoConta");
    Clica(*c, "btnOk");
    EXPECT_EQ(Resultado(*c), ok + "|I") << "the default kind";
  }
  {
    auto c = Sessao();
    Mostra(*c, "btnTipo", "cbTipoConta");
    // Index 2 is the kind "S". TipoConta() goes on reporting the choice after a cancel, so a
    // caller has to look at the modal result first.
    c->Run([] { frmInputTipoConta().cbTipoConta->SetItemIndex(2); });
    Clica(*c, "btnCancelar");
    EXPECT_EQ(Resultado(*c), cancela + "|S");
  }
  struct Caso {
    const char* tag;
    const char* rotulo;
  };
  // The Tag decides what number is asked for. With "1", the host turns the typed text into Tag 1,
  // the dialog shows the attendance-sheet label, and 123 comes back behind that label.
  for (const Caso& k : {Caso{"0", "Número da Internação:"}, Caso{"1", "Número da Ficha de Atendimento:"},
                        Caso{"2", "Número da SADT:"}}) {
    SCOPED_TRACE(k.tag);
    auto c = Sessao();
    Mostra(*c, "btnAbertura", "edNumeroInternacao", {{"edTagHost", k.tag}});
    EXPECT_EQ(c->Text("lbAbertura"), k.rotulo);
    Clica(*c, "btnOk", {{"edNumeroInternacao", "123"}});
    EXPECT_EQ(Resultado(*c), ok + "|" + k.rotulo + "123");
  }
}

TEST_F(PesquisasConta, SheetLookupPeriodsTextObservationAndPreferences) {
  auto c = Sessao();
  Mostra(*c, "btnFicha", "cxHoje");
  bool marcado = false;
  c->Run([&] {
    TfrmPesq_FichaAtendimento& f = frmPesq_FichaAtendimento();
    // edData1 already holds today while its panel is hidden, so unticking cxHoje starts from a
    // filled period.
    marcado = f.cxHoje->Checked() && !f.pnPeriodo->Visible() && f.edData1->Text() == Date::Today().FormatBR();
  });
  EXPECT_TRUE(marcado) << "today's sheets by default, the period hidden";
  Clica(*c, "btnPesquisa");
  // Sheet 55 is missing because it is dated yesterday. Sheet 53 of unit 2 and sheet 59 with an
  // absence reason are both listed.
  EXPECT_EQ(Numeros(*c, Fichas), (Lista{"50", "53", "56", "57", "58", "59"})) << "every unit's sheets of today";
  EXPECT_EQ(c->Text("pnRecNo"), "1/6");

  struct Caso {
    const char* nome;
    bool hoje;
    std::string de, ate;
    int campo, opcao;
    std::string texto;
    bool observacao;
    Lista fichas;
  };
  const std::string ontem = Date::Today().AddDays(-1).FormatBR();
  // Field 0 is the patient, 1 the professional, 2 the number; option 0 matches the start, 1 any
  // position. So "SILVA" at the start finds nobody, while "silva" anywhere finds MARIA DA SILVA
  // whatever the case. An empty end date leaves the period open. Under observation, 57 has no
  // discharge and 58 is discharged tomorrow, so both stay, while 56 left yesterday and drops out.
  const Caso casos[] = {
      {"periodo", false, ontem, ontem, 0, 0, "", false, {"55"}},
      {"desde ontem", false, ontem, "", 0, 0, "", false, {"50", "53", "55", "56", "57", "58", "59"}},
      {"contendo", true, "", "", 0, 1, "silva", false, {"50"}},
      {"comecando", true, "", "", 0, 0, "SILVA", false, {}},
      {"profissional", true, "", "", 1, 0, "PED", false, {"50"}},
      {"numero", true, "", "", 2, 0, "5", false, {"50", "53", "56", "57", "58", "59"}},
      {"observacao", true, "", "", 0, 0, "", true, {"57", "58"}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    c->Run([&] {
      TfrmPesq_FichaAtendimento& f = frmPesq_FichaAtendimento();
      f.cxHoje->SetChecked(k.hoje);
      // Called directly so that the period follows the box whether or not setting it from code
      // raises the event.
      f.cxHojeClick();
      f.cmbCampo->SetItemIndex(k.campo);
      f.cmbOpcao->SetItemIndex(k.opcao);
      f.chObservacao->SetChecked(k.observacao);
    });
    // All three edits are sent each time, so nothing typed by the previous case survives into this
    // one.
    Clica(*c, "btnPesquisa", {{"edData1", k.de}, {"edData2", k.ate}, {"edConteudo", k.texto}});
    EXPECT_EQ(Numeros(*c, Fichas), k.fichas);
  }
  // A date that does not exist is refused, not dropped from the period: the list stays as it was.
  c->Run([&] {
    TfrmPesq_FichaAtendimento& f = frmPesq_FichaAtendimento();
    f.cxHoje->SetChecked(false);
    f.cxHojeClick();
  });
  // One bad bound at a time, the other being valid, so each of the two dates is shown to be
  // checked.
  for (const auto& [de, ate] : {std::pair<std::string, std::string>{"31/02/2025", ontem}, {ontem, "32/10/2025"}}) {
    SCOPED_TRACE(de + " " + ate);
    // Messages pile up in the session, so the second round must wait for the count to grow;
    // otherwise it would pass on the first round's message.
    const size_t antes = MensagensDaSessao(*c).size();
    Clica(*c, "btnPesquisa", {{"edData1", de}, {"edData2", ate}, {"edConteudo", ""}});
    ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Data inválida!");
    // These are the rows of the last case above, "observacao"; moving another case to the end
    // changes this expectation.
    EXPECT_EQ(Numeros(*c, Fichas), (Lista{"57", "58"})) << "nothing was searched";
  }
  std::string depois;
  c->Run([&] {
    TfrmPesq_FichaAtendimento& f = frmPesq_FichaAtendimento();
    f.cmbCampo->SetItemIndex(2);
    f.cmbCampoChange();
    depois = f.cdsPesquisa.IndexFieldNames() + "|" + f.edConteudo->Text();
    // Set after `depois` is taken. Together with field 2 and the observation box still ticked, it
    // makes the "1|2|1" expected below.
    f.cmbOpcao->SetItemIndex(1);
  });
  EXPECT_EQ(depois, "NFICHA|") << "a change of field orders by it and clears the text";
  Clica(*c, "btncancel");
  EXPECT_EQ(Resultado(*c), std::to_string(web::mrCancel) + "|");

  // The choices come back on the next opening for this user, not for another.
  for (const auto& [usuario, esperado] : {std::pair{"1", "1|2|1"}, std::pair{"2", "0|0|0"}}) {
    auto d = Sessao(usuario);
    Mostra(*d, "btnFicha", "cxHoje");
    std::string prefs;
    d->Run([&] {
      TfrmPesq_FichaAtendimento& f = frmPesq_FichaAtendimento();
      prefs = std::to_string(f.cmbOpcao->ItemIndex()) + "|" + std::to_string(f.cmbCampo->ItemIndex()) + "|" +
              (f.chObservacao->Checked() ? "1" : "0");
    });
    EXPECT_EQ(prefs, esperado) << usuario;
  }
}

TEST_F(PesquisasConta, SheetOfAnotherUnitIsRefusedWhenTheCallerWorksInItsOwn) {
  for (const char* somente : {"S", "N"}) {
    SCOPED_TRACE(somente);
    auto c = Sessao();
    Mostra(*c, "btnFicha", "cxHoje", {{"edSomenteUnidade", somente}});
    // Whatever an earlier opening left in the user's preferences.
    c->Run([] {
      // With the observation box still ticked, neither 50 nor 53 would be listed and the Locate
      // calls below would have nothing to find.
      frmPesq_FichaAtendimento().chObservacao->SetChecked(false);
      frmPesq_FichaAtendimento().cmbCampo->SetItemIndex(0);
    });
    Clica(*c, "btnPesquisa", {{"edConteudo", ""}});
    c->Run([] { Fichas().Locate("NFICHA", 53); });
    Clica(*c, "btnok");
    if (std::string(somente) == "S") {
      ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); })) << c->Text("lblResultado");
      EXPECT_EQ(UltimaMensagemDaSessao(*c), "A Ficha de Atendimento selecionada pertence a outra unidade!");
      EXPECT_EQ(c->Text("lblResultado"), "") << "the lookup stays open";
      // The same open dialog then accepts a sheet of unit 1, so a refusal does not block a later
      // valid choice.
      c->Run([] { Fichas().Locate("NFICHA", 50); });
      Clica(*c, "btnok");
      EXPECT_EQ(Resultado(*c), std::to_string(web::mrOk) + "|50");
    } else {
      EXPECT_EQ(Resultado(*c), std::to_string(web::mrOk) + "|53");
    }
  }
}

TEST_F(PesquisasConta, SadtLookupByNameAndDateInTheWorkingUnit) {
  auto c = Sessao();
  Mostra(*c, "btnSADT", "cbFiltro");
  struct Caso {
    const char* nome;
    int filtro, opcao;
    std::string texto;
    Lista ordens;
  };
  // Filter 0 is the patient's name, 1 the date. Order 72 of unit 2 would match both "maria" and
  // 06/03/2024, so its absence from those results shows the unit condition at work. "SOUZA" finds
  // JOSE SOUZA only with option 1.
  const Caso casos[] = {
      {"todas", 0, 0, "", {"70", "71"}},
      {"comecando", 0, 0, "maria", {"70"}},
      {"contendo", 0, 1, "SOUZA", {"71"}},
      {"ninguem", 0, 0, "SOUZA", {}},
      {"data", 1, 0, "06/03/2024", {"71"}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    c->Run([&] {
      TfrmPesq_SADT& f = frmPesq_SADT();
      f.cbFiltro->SetItemIndex(k.filtro);
      f.cbOpcao->SetItemIndex(k.opcao);
    });
    Clica(*c, "btnPesquisa", {{"edConteudo", k.texto}});
    EXPECT_EQ(Numeros(*c, Sadts), k.ordens);
    bool ok = false;
    c->Run([&] { ok = frmPesq_SADT().btnok->Enabled(); });
    // OK is enabled only while the list has a row, so an empty search cannot be confirmed.
    EXPECT_EQ(ok, !k.ordens.empty());
  }
  // Confirms the row left by the last case, the date search with 71 as its only order; keep that
  // case last.
  Clica(*c, "btnok");
  EXPECT_EQ(Resultado(*c), std::to_string(web::mrOk) + "|71");
}

}  // namespace
}  // namespace orv
