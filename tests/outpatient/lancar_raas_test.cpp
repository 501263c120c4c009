// The psychosocial conference list and launch form driven through the session protocol on a fresh
// embedded database with tests/model/producao.sql and tests/outpatient/lancar_bpa.sql: the two queries
// by situation, the colours, the origin and destination codes, the panel and the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "billing/u_dm_ovlu.h"
#include "outpatient/f_lancar_raas.h"
#include "outpatient/f_resumo_fatura_raas.h"
#include "outpatient/u_cores_producao.h"
#include "shell/u_dm_principal.h"
#include "tests/outpatient/lancar_teste.h"
#include "tests/platform/report/run_tool.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Gives the test session a first screen whose only job is to open the list modally from a button,
// so the list is reached by a click in the session, not by calling it from the test's thread.
class TfrmAbreResumoRaas : public web::Form {
 public:
  TfrmAbreResumoRaas() : Form("frmAbreResumoRaas") {
    SetCaption("RAAS");
    Add<web::Button>("btnAbreResumo", "Abrir")->OnClick = [] { frmAmb_Resumo_RAAS().ShowModal(); };
  }
};

// SetUp builds new databases for each test, so the sheets saved, rows inserted and trigger created
// by one test are not there for the next. The helpers layer on each other: Sessao opens the list,
// Pesquisa fills it, and Abre goes on to the launch form.
class ResumoRaas : public ::testing::Test {
 protected:
  void SetUp() override { b_ = test::BancosLancamento(); }
  std::unique_ptr<TestClient> Sessao() {
    auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreResumoRaas>(); });
    // The unit has to be current before the list opens; the sheets checked straight in the
    // database below are all read with CD_UNIDADE = 31.
    c->Run([] { dm().AbreUnidadeAtual(31); });
    Clica(*c, "btnAbreResumo");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnPesquisa"); }));
    return c;
  }
  // The situation is set on the form itself, while the competence travels with the click as typed
  // text. Other filters are not touched, so a value set on the form earlier stays in force for
  // later searches.
  static void Pesquisa(TestClient& c, int situacao, const std::string& competencia = "03/2024") {
    c.Run([situacao] { frmAmb_Resumo_RAAS().cbSituacao->SetItemIndex(situacao); });
    Clica(c, "btnPesquisa", {{"edCompetencia", competencia}});
  }
  // Each line is its fields joined by "|", with an empty field leaving nothing between the bars: a
  // sheet without procedure reads "3502|||N". Sorting makes the comparison independent of the
  // order the query returns.
  static Lista Linhas(TestClient& c) {
    Lista l = test::Coluna(
        c, []() -> TClientDataSet& { return frmAmb_Resumo_RAAS().cdsLista; }, "CODIGO|CD_PROCED|CD_REGISTRO|FLG_OK");
    std::sort(l.begin(), l.end());
    return l;
  }
  // Opens line `ficha` of the list searched under `situacao` in the launch form.
  std::unique_ptr<TestClient> Abre(int ficha, int situacao = TfrmAmb_Resumo_RAAS::kTodas) {
    auto c = Sessao();
    Pesquisa(*c, situacao);
    bool achou = false;
    // The launch works on the list's current line, so the cursor must be on the sheet before the
    // click. A sheet the search did not return fails here with its number.
    c->Run([&] { achou = frmAmb_Resumo_RAAS().cdsLista.Locate("CODIGO", data::Variant(ficha)); });
    EXPECT_TRUE(achou) << ficha;
    c->Click("btnLancar");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    return c;
  }
  // Writes to the sheet's dataset, not to the page's controls. Edit is called only from browse, so
  // successive calls add to one pending edit and nothing is stored until btnSalvar. An empty
  // `valor` clears the field to null instead of storing an empty text.
  static void Define(TestClient& c, const std::string& campo, const std::string& valor) {
    c.Run([&] {
      TClientDataSet& f = dmOvlu().cdsPos;
      if (f.State() == data::dsBrowse) f.Edit();
      if (valor.empty())
        f.FieldByName(campo).Clear();
      else
        f.FieldByName(campo).SetText(valor);
    });
  }
  static std::string Campo(TestClient& c, const std::string& campo) {
    std::string v;
    c.Run([&] {
      TClientDataSet& f = dmOvlu().cdsPos;
      // A closed dataset gives a marker text, so a check made after the form has let go of the
      // sheet fails readably instead of reading a field that is not there.
      v = f.Active() ? f.FieldByName(campo).AsString() : "(fechado)";
    });
    return v;
  }
  // First row of the query, or "(nenhuma)" when no row matches. That keeps a missing sheet apart
  // from a null column, which the queries below turn into "-".
  std::string Uma(const std::string& sql) {
    const Lista l = b_->Linhas(sql);
    return l.empty() ? "(nenhuma)" : l.front();
  }
  std::unique_ptr<BancosTabelas> b_;
};

TEST_F(ResumoRaas, QueriesBySituation) {
  auto c = Sessao();
  struct Caso {
    int situacao;
    Lista linhas;
  };
  // The first list is the union of the other two: four sheets with FLG_OK "N" still to bill, and
  // 3504, the one with "S", already billed.
  const Caso casos[] = {
      {TfrmAmb_Resumo_RAAS::kTodas, {"3501|PAA|AA|N", "3502|||N", "3504|PAC|AA|S", "3505|PAA|AA|N", "3506|PAA|AA|N"}},
      // A psychosocial sheet still to confer is listed beside the sheets of a psychosocial type.
      {TfrmAmb_Resumo_RAAS::kAFaturar, {"3501|PAA|AA|N", "3502|||N", "3505|PAA|AA|N", "3506|PAA|AA|N"}},
      {TfrmAmb_Resumo_RAAS::kFaturadas, {"3504|PAC|AA|S"}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.situacao);
    Pesquisa(*c, k.situacao);
    EXPECT_EQ(Linhas(*c), k.linhas);
  }
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << ::testing::PrintToString(MensagensDaSessao(*c));
  // A filter's value is bound, whatever it holds.
  c->Run([] { frmAmb_Resumo_RAAS().edProfissional->SetText("Q1'X"); });
  // The professional typed above is still on the form. The apostrophe must match no sheet and
  // raise no error; the exact message list at the end of the test would show one.
  Pesquisa(*c, TfrmAmb_Resumo_RAAS::kTodas);
  EXPECT_EQ(Linhas(*c), Lista{});
  Pesquisa(*c, TfrmAmb_Resumo_RAAS::kTodas, "");
  Pesquisa(*c, TfrmAmb_Resumo_RAAS::kTodas, "05/2031");
  // The empty competence and the unknown one each give their own message, in the order searched.
  // The text is compared as it goes to the page, hence "&gt;" for ">".
  EXPECT_EQ(MensagensDaSessao(*c),
            (Lista{"Informe uma competência para pesquisa!",
                   "Competência não encontrada. Verifique no menu Ambulatorial-SUS&gt;Competências!"}));
}

TEST_F(ResumoRaas, ListPrint) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  auto c = Sessao();
  // This filter serves only to check the filter lines; it is cleared and the search repeated
  // before printing, so that the printed list holds all the sheets to bill.
  c->Run([] { frmAmb_Resumo_RAAS().edCBO->SetText("223505"); });
  Pesquisa(*c, TfrmAmb_Resumo_RAAS::kAFaturar);
  Lista filtro;
  c->Run([&] { filtro = frmAmb_Resumo_RAAS().LinhasFiltro(); });
  EXPECT_EQ(filtro, (Lista{"Competência = 03/2024", "CBO = 223505", "Situação = À Faturar"}));
  c->Run([] { frmAmb_Resumo_RAAS().edCBO->SetText(""); });
  Pesquisa(*c, TfrmAmb_Resumo_RAAS::kAFaturar);
  Clica(*c, "btnLista");
  // The print leaves its PDF in the session's cache directory. This session prints once, so
  // whichever PDF is found there is the list.
  std::string pdf;
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path().string();
  ASSERT_FALSE(pdf.empty()) << ::testing::PrintToString(MensagensDaSessao(*c));
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte : {"Orvalune Psicossocial", "Competência = 03/2024", "Situação = À Faturar",
                            "ACOLHIMENTO PSICOSSOCIAL", "Admissão"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  // Four is the number of sheets QueriesBySituation expects under kAFaturar. The word boundary
  // keeps a total such as 40 from passing.
  EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+4\\b"))) << texto;
}

TEST(CoresRaas, MissingPsychosocialDataAndTheProfessionalsCard) {
  struct Caso {
    const char* campo;
    std::map<std::string, std::string> linha;
    int fundo;
  };
  // Each row holds only the fields that matter to it. An empty origin is red with procedure PAA
  // and returns to kInfoTip once "01" is filled in; an empty admission without a procedure is not
  // marked at all.
  const Caso casos[] = {
      {"DT_ADMISSAO_RAAS", {{"CD_PROCED", "PAA"}}, cor::kVermelho},
      {"DT_ADMISSAO_RAAS", {}, cor::kInfoTip},
      {"CD_ORIGEM_RAAS", {{"CD_PROCED", "PAA"}}, cor::kVermelho},
      {"CD_ORIGEM_RAAS", {{"CD_PROCED", "PAA"}, {"CD_ORIGEM_RAAS", "01"}}, cor::kInfoTip},
      {"FLG_LOCAL_RAAS", {{"CD_PROCED", "PAA"}}, cor::kVermelho},
      {"CNS", {{"CD_PROCED", "PAA"}}, cor::kAmarelo},
      {"CNS", {{"CD_PROCED", "PAA"}, {"CNS", "7"}}, cor::kAzulCeu},
      {"CD_CBO", {}, cor::kAmarelo},
      {"CD_CID", {{"CD_PROCED", "PAA"}, {"FLG_EXIGE_CID", "S"}}, cor::kAmarelo},
  };
  for (const Caso& k : casos) {
    // The colour function reads the line through this callback, so no dataset or database is
    // needed. A field absent from the map reads as empty text.
    const CorCelula c = CorCelulaRaas(k.campo, [&](std::string_view n) {
      auto it = k.linha.find(std::string(n));
      return it == k.linha.end() ? std::string() : it->second;
    });
    EXPECT_EQ(c.fundo, k.fundo) << k.campo << " " << ::testing::PrintToString(k.linha);
  }
}

TEST_F(ResumoRaas, OriginAndDestinationCodes) {
  auto c = Abre(3501);
  std::string descricao;
  // A known code typed short is padded, "3" becoming "03", and brings its description. The unknown
  // "7" below stays as typed, shows "INVÁLIDO!" and is refused only at the save.
  Define(*c, "CD_ORIGEM_RAAS", "3");
  c->Run([&] { descricao = frmAmb_Lancar_RAAS().edOrigemDescricao->Text(); });
  EXPECT_EQ(Campo(*c, "CD_ORIGEM_RAAS"), "03");
  EXPECT_EQ(descricao, "SERVICO DE URGENCIA");
  Define(*c, "CD_ORIGEM_RAAS", "7");
  c->Run([&] { descricao = frmAmb_Lancar_RAAS().edOrigemDescricao->Text(); });
  EXPECT_EQ(Campo(*c, "CD_ORIGEM_RAAS"), "7");
  EXPECT_EQ(descricao, "INVÁLIDO!");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "A origem do paciente informada é inválida!");
  // With the origin now valid, the save gets as far as the destination, whose own message proves
  // the second check.
  Define(*c, "CD_ORIGEM_RAAS", "2");
  Define(*c, "CD_DESTINO_RAAS", "05");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "O destino do paciente informado é inválido!");
  EXPECT_TRUE(c->Has("btnSalvar"));
  // Both columns are still null after two refused saves. COALESCE is needed because joining a null
  // with || makes the whole result null.
  EXPECT_EQ(Uma("SELECT COALESCE(POSCONSULTA, '-') || COALESCE(CD_ORIGEM_RAAS, '-') FROM FICHAATENDIMENTO "
                "WHERE CD_UNIDADE = 31 AND NFICHA = 3501"),
            "--");
  Define(*c, "CD_DESTINO_RAAS", "4");
  c->Run([&] { descricao = frmAmb_Lancar_RAAS().edDestinoDescricao->Text(); });
  EXPECT_EQ(descricao, "OBITO");
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); })) << ::testing::PrintToString(MensagensDaSessao(*c));
  // Read in order: POSCONSULTA "S", origin "02", destination "04", place "C", FLG_RAAS "S" and
  // admission 2024-03-11. The typed "2" and "4" are stored padded.
  EXPECT_EQ(Uma("SELECT POSCONSULTA || CD_ORIGEM_RAAS || CD_DESTINO_RAAS || FLG_LOCAL_RAAS || FLG_RAAS || "
                "DT_ADMISSAO_RAAS FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3501"),
            "S0204CS2024-03-11");
  // The list searched again: the sheet has left "À Faturar" under the same cursor.
  Pesquisa(*c, TfrmAmb_Resumo_RAAS::kAFaturar);
  EXPECT_EQ(Linhas(*c), (Lista{"3502|||N", "3505|PAA|AA|N", "3506|PAA|AA|N"}));
}

TEST_F(ResumoRaas, PanelTakesThePatientsLastAdmission) {
  auto c = Abre(3506);
  bool visivel = false;
  c->Run([&] { visivel = frmAmb_Lancar_RAAS().pnRAAS->Visible(); });
  EXPECT_TRUE(visivel);
  // Nothing was typed yet: the admission date and the place are already filled in when the form
  // opens.
  EXPECT_EQ(Campo(*c, "DT_ADMISSAO_RAAS"), "15/01/2024");
  EXPECT_EQ(Campo(*c, "FLG_LOCAL_RAAS"), "C");
  // A missing origin stops the save, the sheet's flag "N" in the unsaved edit.
  Clica(*c, "btnSalvar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "A origem do paciente é obrigatória para este procedimento!");
  EXPECT_EQ(Campo(*c, "FLG_RAAS"), "N");
  EXPECT_EQ(Uma("SELECT COALESCE(POSCONSULTA, '-') FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3506"),
            "-");
}

TEST_F(ResumoRaas, PsychosocialProcedureAfterAnotherMakesACompleteSheet) {
  auto c = Abre(3505);
  bool visivel = false;
  c->Run([&] {
    // Moving to the first procedure line must leave the panel visible, even though the
    // psychosocial procedure comes after it.
    frmAmb_Lancar_RAAS().cdsProFic.First();
    visivel = frmAmb_Lancar_RAAS().pnRAAS->Visible();
  });
  EXPECT_TRUE(visivel);
  Define(*c, "CD_ORIGEM_RAAS", "1");
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); })) << ::testing::PrintToString(MensagensDaSessao(*c));
  EXPECT_EQ(Uma("SELECT FLG_RAAS || CD_ORIGEM_RAAS FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3505"),
            "S01");
}

// A save the database refuses keeps the form open with what was typed; once the cause is gone the same
// edit saves.
TEST_F(ResumoRaas, RefusedSaveKeepsTheTypedData) {
  // The exception must exist before the trigger that names it can be created.
  b_->Executa("CREATE EXCEPTION E_LANCAR_RAAS 'ficha recusada'");
  // This row is the switch of the refusal: the trigger rejects updates of sheet 3506 while it
  // exists, so deleting it later lifts the refusal without touching the trigger.
  b_->Executa("INSERT INTO PK (TABELA, ID) VALUES ('RECUSA_FICHA', 0)");
  b_->Executa(
      "CREATE TRIGGER T_LANCAR_RAAS FOR FICHAATENDIMENTO BEFORE UPDATE AS BEGIN "
      "IF (NEW.NFICHA = 3506 AND EXISTS (SELECT 1 FROM PK WHERE TABELA = 'RECUSA_FICHA')) THEN "
      "EXCEPTION E_LANCAR_RAAS; END");
  auto c = Abre(3506);
  Define(*c, "CD_ORIGEM_RAAS", "4");
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->Has("btnSalvar"));
  EXPECT_EQ(Campo(*c, "CD_ORIGEM_RAAS"), "04");
  std::string estado;
  c->Run([&] { estado = std::to_string(static_cast<int>(dmOvlu().cdsPos.State())); });
  // The dataset must still be in edit, not back in browse, for the next save to have anything to
  // send.
  EXPECT_EQ(estado, std::to_string(static_cast<int>(data::dsEdit)));
  EXPECT_EQ(Uma("SELECT COALESCE(POSCONSULTA, '-') FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3506"),
            "-");
  b_->Executa("DELETE FROM PK WHERE TABELA = 'RECUSA_FICHA'");
  // No field is typed again before this click, so the "04" found in the row below can only come
  // from the edit that was refused.
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); })) << ::testing::PrintToString(MensagensDaSessao(*c));
  EXPECT_EQ(Uma("SELECT POSCONSULTA || CD_ORIGEM_RAAS || FLG_RAAS FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND "
                "NFICHA = 3506"),
            "S04S");
}

TEST_F(ResumoRaas, NonPsychosocialSheetKeepsItsFlagAndCancelWritesNothing) {
  // Abre needs 3508 in the list, and without this type the search of all situations does not
  // return it.
  b_->Executa("UPDATE FICHAATENDIMENTO SET CD_TIPOFICHA = 'R31' WHERE CD_UNIDADE = 31 AND NFICHA = 3508");
  {
    auto c = Abre(3508);
    // Starts as true so that the check fails if the form is never asked.
    bool visivel = true;
    c->Run([&] { visivel = frmAmb_Lancar_RAAS().pnRAAS->Visible(); });
    EXPECT_FALSE(visivel);
    Define(*c, "CD_ORIGEM_RAAS", "1");
    Clica(*c, "btnCancelar");
    EXPECT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); }));
    EXPECT_EQ(Uma("SELECT COALESCE(CD_ORIGEM_RAAS, '-') FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3508"),
              "-");
  }
  // A second session opens the same sheet after the cancel. It saves with no origin, which a sheet
  // with a psychosocial procedure would be refused for.
  auto c = Abre(3508);
  Clica(*c, "btnSalvar");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); })) << ::testing::PrintToString(MensagensDaSessao(*c));
  EXPECT_EQ(Uma("SELECT POSCONSULTA || FLG_RAAS FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3508"), "SS");
}

// The psychosocial launch refuses a sheet stored without its type in the same words.
TEST_F(ResumoRaas, ASheetWithoutItsTypeIsRefusedNamingIt) {
  // CD_TIPOFICHA is left out of the columns on purpose, which is the whole condition under test.
  b_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_ESPEC, CD_MEDICO, FLG_RAAS) "
              "VALUES (31, 3599, 8001, '2024-03-19', '08:00', '301', 'Q1', 'N')");
  b_->Executa("INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, VALOR) VALUES (31, 3599, 1, 'PAA', 0)");
  auto c = Abre(3599);
  // No origin is typed either, yet the message expected is the one about the missing type.
  Clica(*c, "btnSalvar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c),
            "A ficha 3599 da unidade 31 não tem o tipo de ficha (CD_TIPOFICHA) e não pode ser conferida. O tipo é "
            "dado pelo atendimento que registrou a ficha: corrija-a lá.");
  EXPECT_TRUE(c->Has("btnSalvar"));
  EXPECT_EQ(Uma("SELECT COALESCE(POSCONSULTA, '-') FROM FICHAATENDIMENTO WHERE CD_UNIDADE = 31 AND NFICHA = 3599"), "-");
}

}  // namespace
}  // namespace orv
