// The CIH summary list: what each status, month, date range and insurer lists in both tabs, a row of
// another unit, opening a row's entry form and the print's filter lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "hospital/f_resumo_CIH.h"
#include "shell/u_sessao.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Builds the INSERT of one attendance sheet without running it. Sheet 56 goes to unit 2 and the
// others to unit 1; a null pos becomes SQL NULL, unlike 'N'. Ficha(51, "10", "2024-04-15", "N")
// ends in VALUES (1, 51, 1, 10, '2024-04-15', 'N').
std::string Ficha(int n, const char* convenio, const char* data, const char* pos) {
  return "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA, POSCONSULTA) VALUES (" +
         std::string(n == 56 ? "2" : "1") + ", " + std::to_string(n) + ", 1, " + convenio + ", '" + data + "', " +
         (pos ? "'" + std::string(pos) + "'" : std::string("NULL")) + ")";
}
// Repeats the unit rule of Ficha, and the two must agree or the procedure would belong to no
// sheet. codigo tells apart the procedures of one sheet, as 1 and 2 do for sheet 52.
std::string LinhaResumoCihTest(int n, int codigo, const char* proced) {
  return "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (" + std::string(n == 56 ? "2" : "1") +
         ", " + std::to_string(n) + ", " + std::to_string(codigo) + ", '" + proced + "')";
}

// Each sheet, admission and order differs in what decides whether it is listed, so a wrong row in
// a result points at the condition that failed. In PR_CIH the procedures under '02' are the
// individual ones and 0301100039, under '01', is the counted one, which sends 53 and 62 to the
// consolidated tab.
const std::vector<std::string> kLista = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES) VALUES (1, 'HOSPITAL UM', 2000001)",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES) VALUES (2, 'POSTO DOIS', 12345)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (10, 'PLANO PRIVADO', '1')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (13, 'SUS', '0')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (1, 'MARIA DA SILVA')",
    "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0301010072')",
    "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0301060029')",
    "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0205020046')",
    "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', '0301100039')",
    // 51: one individual procedure, not a post-consultation; 52: two, post-consultation, ready.
    Ficha(51, "10", "2024-04-15", "N"),
    LinhaResumoCihTest(51, 1, "0301010072"),
    Ficha(52, "10", "2024-04-15", "S"),
    LinhaResumoCihTest(52, 1, "0301010072"),
    LinhaResumoCihTest(52, 2, "0301060029"),
    "INSERT INTO CIH (CD_CIH, APRESENTACAO, CD_UNIDADE_FICHA, NFICHA) VALUES (1, '04/2024', 1, 52)",
    // 53: counted procedures only; 54: a row without month and no POSCONSULTA; 55: SUS; 56: another unit;
    // 57: May.
    Ficha(53, "10", "2024-04-15", "N"),
    LinhaResumoCihTest(53, 1, "0301100039"),
    Ficha(54, "10", "2024-04-15", nullptr),
    LinhaResumoCihTest(54, 1, "0301010072"),
    "INSERT INTO CIH (CD_CIH, CD_UNIDADE_FICHA, NFICHA) VALUES (2, 1, 54)",
    Ficha(55, "13", "2024-04-15", "N"),
    LinhaResumoCihTest(55, 1, "0301010072"),
    Ficha(56, "10", "2024-04-15", "N"),
    LinhaResumoCihTest(56, 1, "0301010072"),
    Ficha(57, "10", "2024-05-02", "S"),
    LinhaResumoCihTest(57, 1, "0301010072"),
    // Admissions: discharged, without discharge, SUS.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA, "
    "FLG_REAPRESENTACAO) VALUES (601, 1, 81, 1, 10, '2024-04-01', '2024-04-10', 'N')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, "
    "FLG_REAPRESENTACAO) VALUES (602, 1, 82, 1, 10, '2024-04-01', 'N')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA, "
    "FLG_REAPRESENTACAO) VALUES (603, 1, 83, 1, 13, '2024-04-01', '2024-04-10', 'N')",
    // SADT orders: an individual line, a counted one.
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA) VALUES (1, 61, 1, 10, '2024-04-20')",
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED) VALUES (1, 1, 61, '0205020046')",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, CD_CONVENIO, DATA) VALUES (1, 62, 1, 10, '2024-04-20')",
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED) VALUES (2, 1, 62, '0301100039')",
};

// Host form whose button opens unit 1 before showing the list. It leaves the session's clock
// alone, so the tests type their own dates instead of relying on the defaults.
class THospedeiroResumoCih : public web::Form {
 public:
  THospedeiroResumoCih() : web::Form("frmHospedeiroResumoCih") {
    Add<web::Button>("btnAbre", "Lista")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmResumo_CIH().Show();
    };
  }
};

// Each test starts with the data seeded and the list open but not yet searched. c_ is declared
// after b_ and is therefore destroyed first, ending the client while the databases still exist.
class ResumoCih : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& sql : kLista) b_.Executa(sql);
    c_ = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroResumoCih>()); });
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAbre"); }));
    c_->Click("btnAbre");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnPesquisa"); }));
    c_->WaitIdle();
  }
  // "TIPO CODIGO FLG_OK" of each row of the list, sorted.
  Lista Linhas(bool consolidado) {
    // Walking the dataset leaves its cursor past the last row, so a test that goes on to open a
    // row must position it again after calling this.
    Lista l;
    c_->Run([&] {
      TfrmResumo_CIH& f = frmResumo_CIH();
      TClientDataSet& d = consolidado ? f.cdsConsolidado : f.cdsIndividualizado;
      for (d.First(); !d.Eof(); d.Next())
        l.push_back(d.FieldByName("TIPO").AsString() + " " + d.FieldByName("CODIGO").AsString() + " " +
                    d.FieldByName("FLG_OK").AsString());
    });
    // Sorted as text to make the comparison independent of the dataset's order. A space sorts
    // before an asterisk, so "FA 54 N" comes before "FA* 51 N", and expected lists must be written
    // in that order.
    std::sort(l.begin(), l.end());
    return l;
  }
  // Sets just the fields given; the others keep their values from the previous search in the same
  // test.
  void Pesquisa(const std::vector<std::pair<std::string, std::string>>& campos) {
    Clica(*c_, "btnPesquisa", campos);
    c_->WaitIdle();
  }
  BancosTabelas b_;
  std::unique_ptr<TestClient> c_;
};

TEST_F(ResumoCih, WhatEachFilterLists) {
  const std::vector<std::pair<std::string, std::string>> abril = {{"edSaida1", "01/04/2024"},
                                                                  {"edSaida2", "30/04/2024"}};
  // Starts from the April range and adds the case's own fields after it.
  auto com = [&](std::vector<std::pair<std::string, std::string>> mais) {
    std::vector<std::pair<std::string, std::string>> campos = abril;
    campos.insert(campos.end(), mais.begin(), mais.end());
    return campos;
  };
  // Sheet 51 appears twice: as FA for its individual procedure and as FA* because POSCONSULTA is
  // 'N'. 53 has only a counted procedure, so it is FA* alone here, and 54, with a null
  // POSCONSULTA, is FA alone. 54 still counts as to bill because its CIH row has no month. 55 and
  // 83 are SUS, 56 is in another unit, 57 is in May and 82 has no discharge.
  const Lista a_faturar = {"FA 51 N", "FA 54 N", "FA* 51 N", "FA* 53 N", "INTER 81 N", "SADT 61 N"};
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> campos;
    Lista individual, consolidado;
  };
  Lista ambos = a_faturar;
  // Inserted between 51 and 54 to keep the list sorted, as Linhas returns it.
  ambos.insert(ambos.begin() + 1, "FA 52 S");
  // Cases run in this order in one session. The month 04/2024 typed in the fourth must be replaced
  // by "/" and then by an empty text, or the later searches would still be limited to ready rows.
  const Caso casos[] = {
      {"to bill", com({{"cbSituacao", "À Faturar"}}), a_faturar, {"FA 53 N", "SADT 62 N"}},
      {"ready", com({{"cbSituacao", "Prontos"}}), {"FA 52 S"}, {}},
      {"both", com({{"cbSituacao", "Ambos"}}), ambos, {"FA 53 N", "SADT 62 N"}},
      {"a month means ready", com({{"cbSituacao", "Ambos"}, {"edApresentacao", "04/2024"}}), {"FA 52 S"}, {}},
      {"a bare separator is no month", com({{"cbSituacao", "À Faturar"}, {"edApresentacao", "/"}}), a_faturar,
       {"FA 53 N", "SADT 62 N"}},
      {"one date empty, no range",
       {{"edSaida1", ""}, {"edSaida2", "30/04/2024"}, {"cbSituacao", "Prontos"}, {"edApresentacao", ""}},
       {"FA 52 S"},
       {}},
      {"one date empty lists May", {{"edSaida1", ""}, {"edSaida2", "30/04/2024"}, {"cbSituacao", "Ambos"}},
       [&] {
         Lista l = ambos;
         // With one date empty the other is not applied either, so sheet 57 of 02/05/2024 joins
         // the list after 54. It has no FA* row because its POSCONSULTA is 'S'. Admission 82 stays
         // out even without a range.
         l.insert(l.begin() + 3, "FA 57 N");
         return l;
       }(),
       {"FA 53 N", "SADT 62 N"}},
      {"the insurer", com({{"cbSituacao", "Prontos"}, {"edConvenio", "10"}}), {"FA 52 S"}, {}},
      {"another insurer", com({{"cbSituacao", "Ambos"}, {"edConvenio", "99"}}), {}, {}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    Pesquisa(k.campos);
    EXPECT_EQ(Linhas(false), k.individual);
    EXPECT_EQ(Linhas(true), k.consolidado);
    // The combo box was set to Ambos, and the typed month must have moved it to Prontos, index 1.
    if (std::string(k.nome) == "a month means ready") {
      int situacao = -1;
      c_->Run([&] { situacao = frmResumo_CIH().cbSituacao->ItemIndex(); });
      EXPECT_EQ(situacao, 1);
    }
  }
  // A code that is no number searches nothing.
  Pesquisa({{"edConvenio", "1x"}});
  // The text is refused as a whole, not read as insurer 1 from its leading digit.
  EXPECT_EQ(UltimaMensagemDaSessao(*c_), "Código do convênio inválido!");
  EXPECT_TRUE(Linhas(false).empty());
}

// A date that does not exist is refused, alone or beside another, and nothing is searched.
TEST_F(ResumoCih, AnImpossibleExitDateIsRefused) {
  // The last two pairs leave one date empty. That alone would mean a search without a range, yet
  // the date that is filled in is still checked.
  for (const auto& [de, ate] : {std::pair<std::string, std::string>{"31/02/2024", "30/04/2024"},
                                {"01/04/2024", "32/04/2024"}, {"", "31/13/2024"}, {"30/02/2024", ""}}) {
    SCOPED_TRACE(de + " " + ate);
    // Each round gives the same message, so a higher count is what proves that this search was
    // refused.
    const size_t antes = test::MensagensDaSessao(*c_).size();
    Pesquisa({{"edSaida1", de}, {"edSaida2", ate}, {"cbSituacao", "Ambos"}});
    ASSERT_TRUE(c_->WaitFor([&] { return test::MensagensDaSessao(*c_).size() > antes; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c_), "Data inválida!");
    // Starts true so that the check below cannot pass unless the lambda has run.
    bool aberta = true;
    c_->Run([&] { aberta = frmResumo_CIH().cdsIndividualizado.Active(); });
    EXPECT_FALSE(aberta) << "nothing was searched";
  }
}

TEST_F(ResumoCih, ThePrintsFilterLines) {
  // No state is typed: the month makes it Prontos, and the filter lines report the state after
  // that change.
  Pesquisa({{"edSaida1", "01/04/2024"}, {"edSaida2", "30/04/2024"}, {"edConvenio", "10"}, {"edApresentacao", "04/2024"}});
  Lista linhas;
  c_->Run([&] { linhas = frmResumo_CIH().LinhasFiltro(); });
  EXPECT_EQ(linhas, (Lista{"Saída entre 01/04/2024 e 30/04/2024", "Convênio = 10", "Apresentação = 04/2024",
                           "Situação = Prontos"}));
}

TEST_F(ResumoCih, TheListPrintsWithItsFilterLines) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Pesquisa({{"edSaida1", "01/04/2024"}, {"edSaida2", "30/04/2024"}, {"cbSituacao", "Ambos"}});
  Clica(*c_, "btnLista");
  c_->WaitIdle();
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::string texto = report::test::PdfText(pdf);
  // Unlike the AIH list, this print has a state line for Ambos too.
  for (const char* parte : {"Orvalune de Convênios", "Saída entre 01/04/2024 e 30/04/2024", "Situação = Ambos", "INTER",
                            "MARIA DA SILVA", "PLANO PRIVADO", "04/2024", "Data/Alta", "Fat.", "Emitido em "})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  for (const char* fora : {"Valor", "Conta"}) EXPECT_EQ(texto.find(fora), std::string::npos) << fora;
  // Seven is the individual tab under Ambos: the six rows to bill plus sheet 52. The two
  // consolidated rows are not counted.
  EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+7\\b"))) << texto;
}

TEST_F(ResumoCih, ARowOpensItsEntryFormOnlyInItsUnitAndTheListIsSearchedAgain) {
  Pesquisa({{"edSaida1", "01/04/2024"}, {"edSaida2", "30/04/2024"}, {"cbSituacao", "À Faturar"}});
  // Moves the cursor inside the session, because btnAbrir opens whichever row is current.
  auto vai = [&](const char* tipo, const char* codigo) {
    c_->Run([&] {
      frmResumo_CIH().cdsIndividualizado.Locate("TIPO;CODIGO", {data::Variant(tipo), data::Variant(codigo)});
    });
  };
  vai("INTER", "81");
  Clica(*c_, "btnAbrir");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbeCD_PROCED_REA"); }));
  c_->WaitIdle();
  EXPECT_EQ(c_->Text("edInternacao"), "81");
  Clica(*c_, "btnCancelar");
  // The entry form must be gone before the list is read, since the new search follows its closing.
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbeCD_PROCED_REA"); }));
  c_->WaitIdle();
  // Cancelling changed nothing, so the same six rows to bill come back.
  EXPECT_EQ(Linhas(false).size(), 6u);
  // The session moved to another unit after the search.
  c_->Run([] { dm().AbreUnidadeAtual(2); });
  // The list still holds unit 1's rows, as changing the unit does not search again. The row must
  // be located anew because Linhas moved the cursor.
  vai("FA", "51");
  Clica(*c_, "btnAbrir");
  c_->WaitIdle();
  EXPECT_EQ(UltimaMensagemDaSessao(*c_),
            "Este lançamento só pode ser realizado da sua unidade de origem: HOSPITAL UM!");
  // The refusal comes before the sheet's entry form is shown.
  EXPECT_FALSE(c_->Has("dbeNFICHA"));
  // Searched again in unit 2: its own sheet.
  EXPECT_EQ(Linhas(false), (Lista{"FA 56 N", "FA* 56 N"}));
}

}  // namespace
}  // namespace orv
