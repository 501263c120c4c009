// The insurer attendance summary driven through the session protocol on a fresh embedded database: the
// three legs and their fixed conditions, the filters in order, the bound numbers, opening a row's
// account and searching again, and the list printout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "insurer/f_fatura_convenio.h"
#include "insurer/f_resumo_convenio.h"
#include "billing/u_dm_ovlu.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// What the mirror form was given when it showed: "edContaDe|edContaAte|Tag".
std::string g_espelhoResumoConvenioTest;

class TfrmEspelhoTesteResumoConvenioTest : public web::Form {
 public:
  TfrmEspelhoTesteResumoConvenioTest() : Form("frmRel_Conv_Espelho_Conta") {
    SetCaption("Espelho");
    auto* de = Add<web::Edit>("edContaDe");
    auto* ate = Add<web::Edit>("edContaAte");
    // Ends the modal call, so the test can close the mirror and go on using the summary.
    Add<web::Button>("btnFechaEspelho", "Fechar")->OnClick = [this] { SetModalResult(web::mrOk); };
    // Read on show rather than in the constructor, since the caller can fill the edits and the Tag
    // only once the form exists.
    OnShow = [this, de, ate] {
      g_espelhoResumoConvenioTest = de->Text() + "|" + ate->Text() + "|" + std::to_string(Tag());
    };
  }
};

// Shows the summary modally; lblResultado tells it closed. With `espelho` the session registers a
// stand-in for the account mirror.
class TfrmAbreResumo : public web::Form {
 public:
  // The registration is done when the host is built, before the summary can be opened, because the
  // summary's print button is visible only when a mirror is registered.
  explicit TfrmAbreResumo(bool espelho = false) : Form("frmAbreResumo") {
    if (espelho) {
      auto registro = std::make_shared<TRegistroFormularios>();
      registro->RegistraModal<TfrmEspelhoTesteResumoConvenioTest>("F_Espelho_Conta");
      SessaoAtual().formularios = registro;
    }
    SetCaption("Resumo");
    lblResultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnAbreResumo", "Abrir")->OnClick = [this] {
      lblResultado->SetCaption("aberto");
      // Holds this handler until the summary closes, so the label reads "aberto" for as long as
      // the summary is shown.
      frmResumo_Convenio().ShowModal();
      lblResultado->SetCaption("fechado");
    };
  }
  web::Label* lblResultado;
};

// Unit 1 today: sheets 50 (no account), 51 (account 902), 52 of the SUS insurer 40; admissions 501
// (discharged, account 900 of 03/2024), 502 (still open), 503 (discharged, no account); SADT order 70.
// Sheet 54 of January 2020 and sheet 53 of unit 2.
const char* const kDadosResumoConvenioTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, RAZAOSOCIAL) VALUES (1, 'UNIDADE UM', 'HOSPITAL MUNICIPAL')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'UNIDADE DOIS')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (10, 'SAUDE MAIS', '1')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (40, 'SUS', '0')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (100, 'MARIA DA SILVA')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (101, 'JOSE SOUZA')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 50, 100, "
    "CURRENT_DATE, 10)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 51, 101, "
    "CURRENT_DATE, 10)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 52, 100, "
    "CURRENT_DATE, 40)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (2, 53, 100, "
    "CURRENT_DATE, 10)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 54, 100, "
    "'2020-01-10', 10)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA) "
    "VALUES (1, 1, 501, 100, 10, CURRENT_DATE, CURRENT_DATE)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA) "
    "VALUES (2, 1, 502, 101, 10, CURRENT_DATE)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA) "
    "VALUES (3, 1, 503, 101, 10, CURRENT_DATE, CURRENT_DATE)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 70, 100, CURRENT_DATE, 10)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, ID_INTERNACAO, APRESENTACAO, "
    "TOTAL_GERAL) VALUES (900, 1, 100, 10, CURRENT_DATE, 1, '03/2024', 150.25)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, NFICHA, APRESENTACAO, "
    "TOTAL_GERAL) VALUES (902, 1, 101, 10, CURRENT_DATE, 51, '04/2024', 80)",
};

// One database serves the whole suite. Two tests change it for good: the total of account 902
// becomes 99, and admission 503 gets its FLG_REAPRESENTACAO. Tests that run later see those
// values, so a new test should not count on the seeded ones.
class ResumoConvenio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosResumoConvenioTest) b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  // The working unit is set before the summary opens, because the list is confined to it. The wait
  // is checked with EXPECT, since a fatal assertion cannot be used in a function that returns a
  // value.
  std::unique_ptr<TestClient> Sessao(bool espelho = false) {
    auto c = b_->Abre("1", [espelho] { return std::make_unique<TfrmAbreResumo>(espelho); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbreResumo");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnPesquisa"); }));
    return c;
  }
  // Runs `f` on the session's own summary form. Results come out through variables captured by
  // reference, which the tests read as soon as this returns.
  template <class F>
  static void NoForm(TestClient& c, F f) {
    c.Run([&] { f(frmResumo_Convenio()); });
  }
  // The filters a case types, then "Pesquisa".
  struct Filtro {
    std::string de, ate, convenio, apresentacao, conta, paciente;
    int tipo = 0, situacao = 0;
  };
  // The combos are set on the form and the six edits travel with the click. Every field is written
  // on every call, empty ones included, so what an earlier search typed, cleared or switched to
  // "Faturadas" does not leak into the next.
  static void Pesquisa(TestClient& c, const Filtro& f) {
    NoForm(c, [&](TfrmResumo_Convenio& form) {
      form.cbTipo->SetItemIndex(f.tipo);
      form.cbSituacao->SetItemIndex(f.situacao);
    });
    Clica(c, "btnPesquisa",
          {{"edSaida1", f.de},
           {"edSaida2", f.ate},
           {"edConvenio", f.convenio},
           {"edApresentacao", f.apresentacao},
           {"edConta", f.conta},
           {"edPaciente", f.paciente}});
  }
  // "TIPO CODIGO FLG_OK CD_CONTA" of every row, sorted.
  static Lista Linhas(TestClient& c) {
    // A row without an account ends in an empty field, as in "FA|50|N|", against "FA|51|S|902".
    // Sorting makes the comparison independent of the list's own order.
    Lista l = test::Coluna(c, []() -> data::TClientDataSet& { return frmResumo_Convenio().cdsLista; },
                           "TIPO|CODIGO|FLG_OK|CD_CONTA");
    std::sort(l.begin(), l.end());
    return l;
  }

  static BancosTabelas* b_;
};
BancosTabelas* ResumoConvenio::b_ = nullptr;

TEST_F(ResumoConvenio, DefaultsListTheMonthOfTheUnitsPrivateAttendances) {
  auto c = Sessao();
  std::string de, ate, tipo, situacao, registro;
  NoForm(*c, [&](TfrmResumo_Convenio& f) {
    de = f.edSaida1->Text(), ate = f.edSaida2->Text(), tipo = f.cbTipo->Text(), situacao = f.cbSituacao->Text();
    registro = f.lblRegistro->Caption();
  });
  const Date hoje = Date::Today();
  // The default period runs from the first day of the current month to today.
  EXPECT_EQ(de, Date::FromYMD(hoje.Year(), hoje.Month(), 1).FormatBR());
  EXPECT_EQ(ate, hoje.FormatBR());
  EXPECT_EQ(tipo, "Todos");
  EXPECT_EQ(situacao, "Todas");
  // No search runs on opening; the counter stays at zero until the button is clicked.
  EXPECT_EQ(registro, "0/0");
  Clica(*c, "btnPesquisa");
  // Account 900 reaches admission 501 through ID_INTERNACAO 1, and account 902 reaches sheet 51
  // through NFICHA. Admission 502 has no DT_SAIDA, and sheet 54 dates from 2020.
  EXPECT_EQ(Linhas(*c), (Lista{"FA|50|N|", "FA|51|S|902", "INTER|501|S|900", "INTER|503|N|", "SADT|70|N|"}))
      << "no open admission, no SUS insurer, no other unit, nothing before the month";
  std::string indice, id;
  NoForm(*c, [&](TfrmResumo_Convenio& f) {
    indice = f.cdsLista.IndexFieldNames();
    registro = f.lblRegistro->Caption();
    f.cdsLista.Locate("CODIGO", 503);
    // Drops the position and its slash, so "4/5" becomes "5". All five rows leave on the same day,
    // so the order by DT_SAIDA does not settle which position 503 gets. This works while positions
    // have a single digit.
    id = f.cdsLista.FieldByName("ID").AsString() + "|" + f.lblRegistro->Caption().substr(2);
  });
  EXPECT_EQ(indice, "DT_SAIDA");
  EXPECT_EQ(registro, "1/5");
  EXPECT_EQ(id, "3|5") << "an admission's ID is its ID_INTERNACAO, its code CD_INTERNACAO";
}

// The filters in order: an account empties dates, insurer and presentation; a presentation the dates;
// both set "Faturadas".
TEST_F(ResumoConvenio, FiltersAndWhatEachClears) {
  // An empty `depois` means the fields are not checked after that search.
  struct Caso {
    const char* nome;
    Filtro filtro;
    Lista linhas;
    std::string depois;  // "dates|insurer|presentation|situation" after the search
  };
  const std::string hoje = Date::Today().FormatBR();
  const std::string dia1 = Date::FromYMD(Date::Today().Year(), Date::Today().Month(), 1).FormatBR();
  // In "conta", insurer 99 and presentation 05/2024 would match nothing, yet 501 is found, because
  // account 900 clears them before the search. Kinds 1, 2 and 3 are admissions, sheets and SADT
  // orders; situation 1 is still to bill, 2 is billed. In "convenio", asking for insurer 40 by
  // code still does not bring its sheet 52. Without a period, patient 100 also gets sheet 54 of
  // 2020.
  const Caso casos[] = {
      {"conta", {dia1, hoje, "99", "05/2024", "900", "", 0, 0}, {"INTER|501|S|900"}, "|||Faturadas"},
      {"apresentacao", {dia1, hoje, "", "04/2024", "", "", 0, 0}, {"FA|51|S|902"}, "||04/2024|Faturadas"},
      {"a faturar", {dia1, hoje, "", "", "", "", 0, 1}, {"FA|50|N|", "INTER|503|N|", "SADT|70|N|"}, ""},
      {"faturadas", {dia1, hoje, "", "", "", "", 0, 2}, {"FA|51|S|902", "INTER|501|S|900"}, ""},
      {"internacoes", {dia1, hoje, "", "", "", "", 1, 0}, {"INTER|501|S|900", "INTER|503|N|"}, ""},
      {"consultas", {dia1, hoje, "", "", "", "", 2, 0}, {"FA|50|N|", "FA|51|S|902"}, ""},
      {"servicos", {dia1, hoje, "", "", "", "", 3, 0}, {"SADT|70|N|"}, ""},
      {"paciente", {dia1, hoje, "", "", "", "101", 0, 0}, {"FA|51|S|902", "INTER|503|N|"}, ""},
      {"convenio", {dia1, hoje, "40", "", "", "", 0, 0}, {}, ""},
      {"periodo", {"01/01/2020", "31/01/2020", "10", "", "", "", 0, 0}, {"FA|54|N|"}, ""},
      {"sem periodo", {"", "", "", "", "", "100", 2, 0}, {"FA|50|N|", "FA|54|N|"}, ""},
  };
  auto c = Sessao();
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    // One session runs all the cases, so this also shows that a filter cleared by one search can
    // be used again in the next.
    Pesquisa(*c, k.filtro);
    EXPECT_EQ(Linhas(*c), k.linhas);
    if (!k.depois.empty()) {
      std::string depois;
      NoForm(*c, [&](TfrmResumo_Convenio& f) {
        // The two dates are joined with no separator, so the part before the first bar is empty
        // only if both were cleared.
        depois = f.edSaida1->Text() + f.edSaida2->Text() + "|" + f.edConvenio->Text() + "|" +
                 f.edApresentacao->Text() + "|" + f.cbSituacao->Text();
      });
      EXPECT_EQ(depois, k.depois);
    }
  }
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
}

TEST_F(ResumoConvenio, TypedNumbersMustBeWholeNumbers) {
  struct Caso {
    const char* campo;
    const char* rotulo;
  };
  // The message names the field by its label on screen, so each of the three is checked with its
  // own text.
  for (const Caso& k : {Caso{"edConvenio", "Convênio"}, Caso{"edConta", "Conta"}, Caso{"edPaciente", "Paciente"}}) {
    SCOPED_TRACE(k.campo);
    // A new session per field keeps the message list empty at the start and the dataset never
    // opened, and both checks below need that.
    auto c = Sessao();
    Clica(*c, "btnPesquisa", {{k.campo, "12a"}});
    ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), std::string("Informe somente números no campo ") + k.rotulo + "!");
    // Starts at the failing value, so the check passes only if the form was really read.
    bool aberta = true;
    NoForm(*c, [&](TfrmResumo_Convenio& f) { aberta = f.cdsLista.Active(); });
    EXPECT_FALSE(aberta) << "nothing was searched";
  }
}

TEST_F(ResumoConvenio, AnImpossibleExitDateIsRefused) {
  const std::string hoje = Date::Today().FormatBR();
  // Each pair has one impossible date, first the start and then the end, with a valid date on the
  // other side.
  for (const auto& [de, ate] : {std::pair<std::string, std::string>{"31/02/2025", hoje}, {"01/01/2025", "32/01/2025"}}) {
    SCOPED_TRACE(de + " " + ate);
    // As with the numbers, only an untouched session can show by a closed cdsLista that no search
    // took place.
    auto c = Sessao();
    Clica(*c, "btnPesquisa", {{"edSaida1", de}, {"edSaida2", ate}});
    ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Data inválida!");
    bool aberta = true;
    NoForm(*c, [&](TfrmResumo_Convenio& f) { aberta = f.cdsLista.Active(); });
    EXPECT_FALSE(aberta) << "nothing was searched";
  }
}

// A row with an account opens it in the account form (Tag 1, every other opening field 0, whatever an
// earlier opening left), and the list is searched again when the account form closes.
TEST_F(ResumoConvenio, OpensTheRowsAccountAndSearchesAgain) {
  auto c = Sessao();
  Clica(*c, "btnPesquisa");
  bool habilitado = false;
  NoForm(*c, [&](TfrmResumo_Convenio& f) {
    f.cdsLista.Locate("CODIGO", 501);
    habilitado = f.btnAbrir->Enabled();
    // Left by an earlier opening elsewhere.
    frmLancar_Conta()._Ficha = 50;
    // A leftover sheet or order number could make the account form start from that attendance
    // instead of account 900. The summary has to zero these fields before showing the form, which
    // the "000" below checks.
    frmLancar_Conta()._SADT = 70;
  });
  EXPECT_TRUE(habilitado);
  // Another session's change while the list is shown: seen once the account form closes.
  b_->Executa("UPDATE CONTAS SET TOTAL_GERAL = 99 WHERE CD_CONTA = 902");
  Clica(*c, "btnAbrir");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
  std::string aberta;
  c->Run([&] {
    TfrmLancar_Conta& f = frmLancar_Conta();
    // The three fields are written together: sheet, admission and order, all zero, give "000"
    // after the account and the Tag.
    aberta = dmOvlu().cdsConta.FieldByName("CD_CONTA").AsString() + "|" + std::to_string(f.Tag()) + "|" +
             std::to_string(f._Ficha) + std::to_string(f._Internacao) + std::to_string(f._SADT);
  });
  EXPECT_EQ(aberta, "900|1|000");
  // An existing account takes two clicks to leave, cancel and then exit. In the next test,
  // cancelling a new account is enough for the form to go.
  Clica(*c, "btnCancelar");
  Clica(*c, "btnSair");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar") || !frmLancar_Conta().Showing(); }));
  std::string depois;
  c->Run([&] {
    TfrmLancar_Conta& f = frmLancar_Conta();
    depois = std::to_string(f._Conta) + "|" + std::to_string(f.Tag());
    frmResumo_Convenio().cdsLista.Locate("CODIGO", 51);
    // The total was 80 when the list was first searched and was changed to 99 directly in the
    // database. Only a new search can bring 99 into this dataset.
    depois += "|" + frmResumo_Convenio().cdsLista.FieldByName("TOTAL_GERAL").AsString();
  });
  EXPECT_EQ(depois, "0|0|99") << "the opening fields are cleared and the list searched again";
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
}

// A row without an account starts its new account: a sheet row opened and cancelled, then an admission
// row, starts the admission's account (by its number CD_INTERNACAO), not the sheet's again.
TEST_F(ResumoConvenio, RowWithoutAccountStartsItsAccountWhateverAnEarlierRowLeft) {
  // An account starts only from an admission that was not re-presented.
  b_->Executa("UPDATE INTERNACAO SET FLG_REAPRESENTACAO = 'N' WHERE ID_INTERNACAO = 3");
  auto c = Sessao();
  Clica(*c, "btnPesquisa");
  // `aberta` reads ID_INTERNACAO|NFICHA|NSADT of the new account, with empty parts for the kinds
  // that do not apply.
  struct Caso {
    const char* tipo;
    int codigo;
    const char* aberta;
  };
  // The sheet goes first so that its number could be left behind for the admission. The second
  // case picks code 503 and must open with ID_INTERNACAO 3 and an empty NFICHA: "3||".
  for (const Caso& k : {Caso{"FA", 50, "|50|"}, Caso{"INTER", 503, "3||"}}) {
    SCOPED_TRACE(k.codigo);
    bool habilitado = false;
    NoForm(*c, [&](TfrmResumo_Convenio& f) {
      // The list joins three tables with separate numbering, so a code names one row only together
      // with its TIPO.
      f.cdsLista.Locate("TIPO;CODIGO", {data::Variant(k.tipo), data::Variant(k.codigo)});
      habilitado = f.btnAbrir->Enabled();
    });
    EXPECT_TRUE(habilitado);
    Clica(*c, "btnAbrir");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    std::string aberta;
    c->Run([&] {
      TfrmLancar_Conta& f = frmLancar_Conta();
      data::TClientDataSet& conta = dmOvlu().cdsConta;
      // A closed dataset has no record to read, so it is reported as "(fechada)" and the
      // comparison fails with a readable text.
      aberta = conta.Active() ? conta.FieldByName("ID_INTERNACAO").AsString() + "|" +
                                    conta.FieldByName("NFICHA").AsString() + "|" + conta.FieldByName("NSADT").AsString()
                              : "(fechada)";
      aberta += " " + std::to_string(f.Tag());
    });
    EXPECT_EQ(aberta, std::string(k.aberta) + " 1");
    Clica(*c, "btnCancelar");
    // The account form must be gone before the next row is located, since its modal call is still
    // holding the summary's click handler.
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); }));
  }
  std::string depois;
  c->Run([&] {
    TfrmLancar_Conta& f = frmLancar_Conta();
    // Account, sheet, admission and order in one run of digits, then the Tag: all are back to zero
    // even though both openings were cancelled.
    depois = std::to_string(f._Conta) + std::to_string(f._Ficha) + std::to_string(f._Internacao) +
             std::to_string(f._SADT) + "|" + std::to_string(f.Tag());
  });
  EXPECT_EQ(depois, "0000|0");
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
  // Only the seeded accounts 900 and 902 remain, so starting an account writes nothing to CONTAS
  // until it is saved.
  EXPECT_EQ(b_->Linhas("SELECT CD_CONTA FROM CONTAS").size(), 2u) << "nothing saved";
}

TEST_F(ResumoConvenio, MirrorButtonPrintsTheRowsAccountOnceTheMirrorIsRegistered) {
  {
    auto c = Sessao();
    bool visivel = true;
    NoForm(*c, [&](TfrmResumo_Convenio& f) { visivel = f.btnImprimir->Visible(); });
    EXPECT_FALSE(visivel) << "no mirror registered, no button";
  }
  // The registry belongs to the session, so the mirror needs a new session rather than a change to
  // the first one.
  auto c = Sessao(true);
  bool visivel = false;
  NoForm(*c, [&](TfrmResumo_Convenio& f) { visivel = f.btnImprimir->Visible(); });
  EXPECT_TRUE(visivel);
  Clica(*c, "btnPesquisa");
  NoForm(*c, [](TfrmResumo_Convenio& f) { f.cdsLista.Locate("CODIGO", 51); });
  // The global outlives forms and sessions, so it is emptied before each click to tell a new
  // showing from an old one.
  g_espelhoResumoConvenioTest.clear();
  Clica(*c, "btnImprimir");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnFechaEspelho"); }));
  // Both ends of the account range are the row's own account, 902, and the mirror is shown with
  // Tag 1.
  EXPECT_EQ(g_espelhoResumoConvenioTest, "902|902|1");
  Clica(*c, "btnFechaEspelho");
  // The summary is usable again only after the mirror's modal call has ended.
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnFechaEspelho"); }));
  // A row without account: the alert, no mirror.
  NoForm(*c, [](TfrmResumo_Convenio& f) { f.cdsLista.Locate("CODIGO", 50); });
  g_espelhoResumoConvenioTest.clear();
  Clica(*c, "btnImprimir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Ainda não foi lançada uma Conta para o atendimento selecionado!");
  EXPECT_TRUE(g_espelhoResumoConvenioTest.empty());
}

TEST_F(ResumoConvenio, ListPrintoutCarriesTheFiltersInForce) {
  struct Caso {
    const char* nome;
    Filtro filtro;
    Lista linhas;
  };
  // An unset filter gives no line, and the lines keep a fixed order: insurer, situation, kind,
  // dates. Codes are printed as names, so insurer 10 becomes SAUDE MAIS and kind 2 Consultas. In
  // the last two cases "Faturadas" appears although no situation was chosen, because the account
  // or presentation set it. Keep "apresentacao" last, as the printout below uses its search.
  const Caso casos[] = {
      {"nenhum", {"", "", "", "", "", "", 0, 0}, {}},
      {"todos", {"01/01/2020", "31/01/2020", "10", "", "", "", 2, 1},
       {"Convênio = SAUDE MAIS", "Situação = À Faturar", "Tipo de Atendimento = Consultas",
        "Data/Alta entre 01/01/2020 e 31/01/2020"}},
      {"conta", {"", "", "", "", "900", "", 0, 0}, {"Situação = Faturadas", "Conta = 900"}},
      {"apresentacao", {"", "", "", "03/2024", "", "", 0, 0}, {"Situação = Faturadas", "Apresentação = 03/2024"}},
  };
  auto c = Sessao();
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    Pesquisa(*c, k.filtro);
    Lista linhas;
    NoForm(*c, [&](TfrmResumo_Convenio& f) { linhas = f.LinhasFiltro(); });
    EXPECT_EQ(linhas, k.linhas);
  }
  // The filter lines have been checked by now; without the tool only the PDF part is left out,
  // though the test is then reported as skipped.
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Clica(*c, "btnListar");
  std::filesystem::path pdf;
  // Directory entries come in no particular order, so this counts on the session having printed a
  // single PDF.
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::string texto = report::test::PdfText(pdf);
  // Presentation 03/2024 belongs to account 900 alone, so the page must show admission 501 of
  // MARIA DA SILVA and the total 150.25 written with a decimal comma.
  for (const char* parte : {"Orvalune de Convênios", "HOSPITAL MUNICIPAL", "Apresentação = 03/2024", "INTER", "501",
                            "MARIA DA SILVA", "150,25", "Quantidade:", "Emitido em "})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  // The word boundary keeps 10 or 15 from passing as 1, and the open spacing allows for however
  // many blanks the text extraction leaves.
  EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+1\\b"))) << texto;
}

// The list's 16-row pages follow the height the browser reports for the grid.
TEST_F(ResumoConvenio, TheListsPageSizeFollowsItsReportedHeight) {
  auto c = Sessao();
  // One height gives more rows than the designed 16 and the other fewer, so the page is shown both
  // to grow and to shrink.
  const std::pair<const char*, int> casos[] = {{"460", 17}, {"300", 11}};
  for (const auto& [altura, tamanho] : casos) {
    // Sent as the grid's own event under its session id, with the height as text, the way a
    // browser would report it.
    c->Send(c->Id("dbgLista"), "resize", altura);
    // The page size is read only after the session has finished handling the event.
    c->WaitIdle();
    int pagina = 0;
    NoForm(*c, [&](TfrmResumo_Convenio& f) { pagina = f.dbgLista->PageSize(); });
    EXPECT_EQ(pagina, tamanho) << altura;
  }
}

}  // namespace
}  // namespace orv
