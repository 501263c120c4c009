// The AIH summary list: the working unit's discharged SUS admissions by discharge, presentation, code and
// state, the entry form opened on a row and the list searched again, and the printed list's filter lines.
#include <gtest/gtest.h>

#include <regex>

#include "hospital/f_resumo_AIH.h"
#include "shell/u_sessao.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

// Host form with one button. Its click runs in the session and sets the unit and the clock before
// showing the list, so the dates the tests expect do not depend on the day they run.
class THospedeiroResumo : public web::Form {
 public:
  THospedeiroResumo() : web::Form("frmHospedeiroResumo") {
    Add<web::Button>("btnAbre", "Resumo")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      // The default dates come from this clock: 30 days before 15/11/2025 is 16/10/2025, which
      // gives the range 01/10/2025 to 31/10/2025.
      dm().Relogio = [] { return DateTime{Date::FromYMD(2025, 11, 15), Time()}; };
      frmResumo_AIH().Show();
    };
  }
};

// Admissions have ID_INTERNACAO 1 to 6 but CD_INTERNACAO 100 to 105, so a test can tell which
// number reaches the entry form. Admission 101 has no responsible doctor and 102 neither doctor
// nor clinic, hence the empty columns in the expected rows.
const char* const kDadosResumoAihTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'HOSPITAL UM')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'HOSPITAL DOIS')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (1, 'SUS', '0')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (2, 'PARTICULAR', '1')",
    "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('03', 'CLINICA MEDICA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('RESP', 'DR RESPONSAVEL')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (1, 'ANA')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_CLINICA, "
    "CD_MEDICO_RESPONSAVEL, DT_INTERNA, DT_SAIDA) VALUES (1, 1, 100, 1, 1, '03', 'RESP', '2025-10-05', '2025-10-10')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_CLINICA, "
    "DT_INTERNA, DT_SAIDA, AIH, APRESENTACAO) VALUES (2, 1, 101, 1, 1, '03', '2025-10-18', '2025-10-20', "
    "'3525100000101', '10/2025')",
    // Outside the default discharge month.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA) "
    "VALUES (3, 1, 102, 1, 1, '2025-09-10', '2025-09-15')",
    // Never listed: not discharged, a private insurer, another unit.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA) "
    "VALUES (4, 1, 103, 1, 1, '2025-10-01')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA) "
    "VALUES (5, 1, 104, 1, 2, '2025-10-01', '2025-10-12')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA) "
    "VALUES (6, 2, 105, 1, 1, '2025-10-01', '2025-10-12')",
};

// SetUp seeds the data for each test. A test that needs the entry form registers it before calling
// Abre, so that the list finds it when shown.
class ResumoAih : public ::testing::Test {
 protected:
  // Each case starts with no entry form, whatever registry an earlier test of the program set up.
  void SetUp() override {
    RegistraLancamentoAih(nullptr);
    for (const char* sql : kDadosResumoAihTest) b_.Executa(sql);
  }
  // The registered callbacks capture locals of the test by reference, so they must not stay
  // registered once it ends.
  void TearDown() override { RegistraLancamentoAih(nullptr); }
  // Uses EXPECT because gtest's ASSERT needs a void function; a wait that fails is reported, but
  // the test goes on.
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroResumo>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnPesquisa"); }));
    return c;
  }
  // Gives one string per row, columns joined by bars and a null as empty text: 101 ends in a bar
  // because it has no doctor.
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmResumo_AIH().cdsLista; },
                  "CODIGO|FLG_OK|IMG_OK|AIH|DE_CLINICA|MEDICO_RESPONSAVEL");
  }
  BancosTabelas b_;
};

// The searches share one session, so a field that a case does not name keeps what the previous
// search left in it. The order of the cases is part of the test.
TEST_F(ResumoAih, FiltersAsTheUserTypesThem) {
  auto c = Abre();
  // The discharge month of the day 30 days ago, admissions without AIH.
  EXPECT_EQ(c->Text("edSaida1"), "01/10/2025");
  EXPECT_EQ(c->Text("edSaida2"), "31/10/2025");
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(Lista(*c), (Linhas{"100|N|0||CLINICA MEDICA|DR RESPONSAVEL"}));
  EXPECT_EQ(c->Text("lblRegistro"), "1/1");

  // situacao is the state shown after the search, which can differ from the one typed.
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> campos;
    Linhas esperado;
    const char* situacao;
  };
  // The month 10/2025 moves the state from À Faturar to Prontos, so 101 is listed and 100 is not.
  // A code moves it to Ambos and finds 102, discharged on 15/09/2025, but 103 to 105 stay out even
  // when asked for by code.
  const Caso casos[] = {
      {"both states", {{"cbSituacao", "Ambos"}}, {"100|N|0||CLINICA MEDICA|DR RESPONSAVEL",
                                                   "101|S|1|3525100000101|CLINICA MEDICA|"}, "Ambos"},
      {"a presentation month lists the AIHs ready", {{"cbSituacao", "À Faturar"}, {"edApresentacao", "10/2025"}},
       {"101|S|1|3525100000101|CLINICA MEDICA|"}, "Prontos"},
      // A code ignores dates, month and state.
      {"an admission code outside the dates", {{"edApresentacao", "11/2025"}, {"edInternacao", "102"}},
       {"102|N|0|||"}, "Ambos"},
      {"not discharged", {{"edInternacao", "103"}}, {}, "Ambos"},
      {"a private insurer", {{"edInternacao", "104"}}, {}, "Ambos"},
      {"another unit", {{"edInternacao", "105"}}, {}, "Ambos"},
      {"quotes are a value", {{"edInternacao", "1' OR '1'='1"}}, {}, "Ambos"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    Clica(*c, "btnPesquisa", k.campos);
    EXPECT_EQ(Lista(*c), k.esperado);
    std::string situacao;
    c->Run([&] { situacao = frmResumo_AIH().cbSituacao->Text(); });
    EXPECT_EQ(situacao, k.situacao);
  }
  // A search by code also blanks the dates and the month on the form, so it shows no filter that
  // was not applied.
  Clica(*c, "btnPesquisa", {{"edInternacao", "102"}});
  std::string saida, apresentacao;
  c->Run([&] {
    saida = frmResumo_AIH().edSaida1->Text();
    apresentacao = frmResumo_AIH().edApresentacao->Text();
  });
  EXPECT_EQ(saida, "");
  EXPECT_EQ(apresentacao, "");
}

TEST_F(ResumoAih, TheEntryFormOpensOnTheRowAndTheListIsSearchedAgain) {
  int aberta = 0;
  // Stands in for the entry form: it keeps the number it receives and gives the admission an AIH,
  // which the search after it must notice.
  RegistraLancamentoAih([&](int internacao) {
    aberta = internacao;
    b_.Executa("UPDATE INTERNACAO SET AIH = '3525100000100', APRESENTACAO = '11/2025' WHERE ID_INTERNACAO = 1");
  });
  auto c = Abre();
  EXPECT_TRUE(c->Prop("btnAbrir", "hidden").is_null());
  // No report form is registered for the mirror.
  EXPECT_TRUE(c->Prop("btnImprimir", "hidden") == true);
  Clica(*c, "btnPesquisa");
  ASSERT_EQ(Lista(*c).size(), 1u);
  Clica(*c, "btnAbrir");
  // This is the row's CD_INTERNACAO; its ID_INTERNACAO is 1.
  EXPECT_EQ(aberta, 100);
  // The admission that got its AIH leaves the list of those to bill.
  EXPECT_TRUE(Lista(*c).empty());
  std::vector<std::string> linhas;
  c->Run([&] { linhas = frmResumo_AIH().LinhasFiltro(); });
  EXPECT_EQ(linhas, (Linhas{"Situação = À Faturar", "Alta entre 01/10/2025 e 31/10/2025"}));
}

// Covers both ways of having no row: nothing searched yet, and a search that finds nothing because
// 104 has the private insurer.
TEST_F(ResumoAih, WithoutARowTheEntryButtonSaysWhy) {
  int aberta = 0;
  RegistraLancamentoAih([&](int internacao) { aberta = internacao; });
  auto c = Abre();
  Clica(*c, "btnAbrir");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "Selecione uma internação SUS!");
  Clica(*c, "btnPesquisa", {{"edInternacao", "104"}});
  ASSERT_TRUE(Lista(*c).empty());
  Clica(*c, "btnAbrir");
  // Both clicks give the same text, so the count is what shows that the second one was answered
  // too.
  EXPECT_EQ(test::MensagensDaSessao(*c).size(), 2u);
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "Selecione uma internação SUS!");
  EXPECT_EQ(aberta, 0);
}

// A discharge date that does not exist is refused, not dropped from the search; a code still clears the dates.
TEST_F(ResumoAih, AnImpossibleExitDateIsRefused) {
  auto c = Abre();
  // The last pair shows that an empty first date does not keep the second from being checked.
  for (const auto& [de, ate] : {std::pair<std::string, std::string>{"31/02/2025", "31/10/2025"},
                                {"01/10/2025", "32/10/2025"}, {"", "31/13/2025"}}) {
    SCOPED_TRACE(de + " " + ate);
    const size_t antes = test::MensagensDaSessao(*c).size();
    Clica(*c, "btnPesquisa", {{"edSaida1", de}, {"edSaida2", ate}});
    ASSERT_TRUE(c->WaitFor([&] { return test::MensagensDaSessao(*c).size() > antes; }));
    EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "Data inválida!");
    bool aberta = true;
    c->Run([&] { aberta = frmResumo_AIH().cdsLista.Active(); });
    EXPECT_FALSE(aberta) << "nothing was searched";
  }
  // The code clears the dates before they are checked, so 31/02/2025 raises no refusal here.
  Clica(*c, "btnPesquisa", {{"edSaida1", "31/02/2025"}, {"edInternacao", "100"}});
  EXPECT_EQ(Lista(*c), (Linhas{"100|N|0||CLINICA MEDICA|DR RESPONSAVEL"}));
}

TEST_F(ResumoAih, WithoutTheEntryFormItsButtonIsHidden) {
  auto c = Abre();
  EXPECT_TRUE(c->Prop("btnAbrir", "hidden") == true);
  Clica(*c, "btnPesquisa", {{"cbSituacao", "Prontos"}, {"edApresentacao", "10/2025"}, {"edInternacao", ""}});
  std::vector<std::string> linhas;
  c->Run([&] { linhas = frmResumo_AIH().LinhasFiltro(); });
  // The line reads Faturado where the combo box reads Prontos.
  EXPECT_EQ(linhas, (Linhas{"Situação = Faturado", "Apresentação = 10/2025", "Alta entre 01/10/2025 e 31/10/2025"}));
}

TEST_F(ResumoAih, TheListPrintsWithItsFilterLines) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  auto c = Abre();
  Clica(*c, "btnPesquisa", {{"cbSituacao", "Ambos"}});
  Clica(*c, "btnListar");
  // The session has printed once, so the PDF is found by its extension in the session's cache
  // directory.
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte : {"Orvalune Hospitalar-SUS", "Alta entre 01/10/2025 e 31/10/2025", "100",
                            "3525100000101", "CLINICA MEDICA", "ANA", "10/2025", "Emitido em "})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  // Ambos restricts nothing and gets no filter line.
  EXPECT_EQ(texto.find("Situação"), std::string::npos) << texto;
  // Counts 100 and 101; the word boundary keeps 2 from matching the start of 20.
  EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+2\\b"))) << texto;
}

}  // namespace
}  // namespace orv
