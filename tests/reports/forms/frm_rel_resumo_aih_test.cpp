// The AIH billing summary over the session protocol on a fresh database: the count and the paper over
// the admissions with AIH number, the screen's sums over all the unit's admissions, amounts rounded to
// cents before they are added, the admissions count of the printed presentation, the date of the footer.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/reports/forms/soma_pdf.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;

// Unit 1, 03/2025: two admissions with AIH number; forms 03.01.02 and 03.01.03 carry 10,0050 each. An
// admission without AIH number (999,00) counts only in the screen's sums, another unit's (777,00)
// nowhere; 02/2025 has one admission of its own.
const char* const kFixtureFrmRelResumoAihTest[] = {
    "INSERT INTO TU_GRUPO_PROCED (CD_GRUPO_PROCED, DE_GRUPO_PROCED) VALUES ('03', 'PROCEDIMENTOS CLINICOS')",
    "INSERT INTO TU_GRUPO_PROCED (CD_GRUPO_PROCED, DE_GRUPO_PROCED) VALUES ('04', 'PROCEDIMENTOS CIRURGICOS')",
    "INSERT INTO TU_SUBGRUPO_PROCED (CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, DE_SUBGRUPO_PROCED) VALUES ('03', '01', "
    "'CONSULTAS')",
    "INSERT INTO TU_SUBGRUPO_PROCED (CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, DE_SUBGRUPO_PROCED) VALUES ('04', '07', "
    "'APARELHO DIGESTIVO')",
    "INSERT INTO TU_FORMA_ORGANIZACAO (CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO, "
    "DE_FORMA_ORGANIZACAO) VALUES ('03', '01', '01', 'FORMA UM')",
    "INSERT INTO TU_FORMA_ORGANIZACAO (CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO, "
    "DE_FORMA_ORGANIZACAO) VALUES ('03', '01', '02', 'FORMA DOIS')",
    "INSERT INTO TU_FORMA_ORGANIZACAO (CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO, "
    "DE_FORMA_ORGANIZACAO) VALUES ('03', '01', '03', 'FORMA TRES')",
    "INSERT INTO TU_FORMA_ORGANIZACAO (CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO, "
    "DE_FORMA_ORGANIZACAO) VALUES ('04', '07', '02', 'FORMA CIRURGICA')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO) VALUES (9101, "
    "'03', '01', '01')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO) VALUES (9102, "
    "'03', '01', '02')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO) VALUES (9103, "
    "'03', '01', '03')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO) VALUES (9104, "
    "'04', '07', '02')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH) VALUES (8001, 1, 8001, "
    "'03/2025', '3525100000001')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH) VALUES (8002, 1, 8002, "
    "'03/2025', '3525100000002')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH) VALUES (8003, 1, 8003, "
    "'03/2025', NULL)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH) VALUES (8004, 2, 8004, "
    "'03/2025', '3525100000004')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH) VALUES (8005, 1, 8005, "
    "'02/2025', '3525100000005')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES (8001, 1, "
    "9101, 300)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SP_DIRETO_PROPRIO) VALUES (8001, 2, "
    "9102, 10.005)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_TERCEIRO) VALUES (8002, 1, "
    "9103, 10.005)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SP_RATEADO_PROPRIO) VALUES (8002, 2, "
    "9104, 300)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES (8003, 1, "
    "9101, 999)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES (8004, 1, "
    "9101, 777)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES (8005, 1, "
    "9101, 50)",
};

// The base class supplies the session client c_, Abre to open a report window and Imprime to print
// it and hand back the text. This class adds just the rows above.
class FormRelResumoAIH : public test::FormRelatorio {
 protected:
  // GoogleTest calls this once before the first test of the suite, so the tests of this class
  // share one set of rows. A row added for one of them changes the counts and sums the others see.
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelResumoAihTest); }
};

// The order of the stages matters: print before the screen has generated anything, generate,
// switch the presentation and print again, then search for nothing. Each stage starts from the
// count left by the one before, so a value that is not refreshed shows up.
TEST_F(FormRelResumoAIH, PaperCountsAdmissionsWithAIHAndTheScreenSumsThemAll) {
  // The paper is checked through its extracted text, so without the tool the test is skipped
  // rather than failed.
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // The clock is replaced inside the session and before the window opens, because the initial
  // presentation comes from it: 2 April 2025 gives 04/2025.
  c_->Run([] { dm().Relogio = [] { return DateTime{Date::FromYMD(2025, 4, 2), Time::FromHMS(9, 5, 7)}; }; });
  Abre("TfrmRel_Hosp_Resumo_AIH", "edApresentacao");
  EXPECT_EQ(c_->Text("edApresentacao"), "04/2025") << "the presentation of today";
  // Printed before "Abrir": the count of the printed presentation all the same.
  c_->Change("edApresentacao", "03/2025");
  ASSERT_TRUE(c_->WaitIdle());
  const std::string t = test::Espacos(Imprime());
  // Unit 1 has three admissions in 03/2025, but 8003 has no AIH number, which leaves 8001 and
  // 8002.
  EXPECT_EQ(c_->Text("pnNumero_Internacao"), "2");
  const std::vector<std::string> paginas = test::Paginas(t);
  // Fatal because paginas[1] is read below. Group 03 takes the first page and group 04 the second.
  ASSERT_EQ(paginas.size(), 2u) << t;
  // The row of FORMA UM puts its own hospital amount in the first column, FORMA TRES its
  // third-party one in the second and FORMA DOIS its professional one in the third. Each 10,005
  // becomes 10,01 before adding, so the subtotal is 300,00 + 10,01 + 10,01 = 320,02; rounding
  // after the sum would give 320,01.
  for (const char* linha : {"Apresentação: 03/2025", "Nº de Internações: 2", "Grupo: 03 PROCEDIMENTOS CLINICOS",
                            "Subgrupo: 01 CONSULTAS", "01 FORMA UM 300,00 0,00 0,00 0,00 0,00 0,00 300,00",
                            "02 FORMA DOIS 0,00 0,00 10,01 0,00 0,00 0,00 10,01",
                            "03 FORMA TRES 0,00 10,01 0,00 0,00 0,00 0,00 10,01",
                            "Total Subgrupo: 300,00 10,01 10,01 0,00 0,00 0,00 320,02",
                            "Total Grupo: 300,00 10,01 10,01 0,00 0,00 0,00 320,02"})
    EXPECT_NE(paginas[0].find(linha), std::string::npos) << linha << "\n" << paginas[0];
  // The grand total closes the last page and spans both groups: 320,02 from group 03 plus the
  // 300,00 apportioned amount of FORMA CIRURGICA, 620,02.
  for (const char* linha : {"Grupo: 04 PROCEDIMENTOS CIRURGICOS", "02 FORMA CIRURGICA 0,00 0,00 0,00 0,00 300,00 0,00 300,00",
                            "TOTAL GERAL: 300,00 10,01 10,01 0,00 300,00 0,00 620,02"})
    EXPECT_NE(paginas[1].find(linha), std::string::npos) << linha << "\n" << paginas[1];
  // Had 8003 been merged into FORMA UM, the exact line above would fail with 1.299,00; this check
  // covers a line of its own.
  EXPECT_EQ(t.find("999,00"), std::string::npos) << "the admission without AIH number";
  EXPECT_EQ(t.find("777,00"), std::string::npos) << "another unit's admission";
  // The footer's date is day first.
  EXPECT_NE(t.find("Impresso em: " + Date::Today().FormatBR() + " às "), std::string::npos) << t;
  // The pattern takes the last amount of the lines that start with two digits and FORMA, so
  // subtotals and totals stay out of the sum: 300,00 + 10,01 + 10,01 + 300,00 = 620,02.
  EXPECT_EQ(test::SomaColuna(t, R"(^\d\d FORMA .* (\d[\d.]*,\d\d)$)"), "620,02") << "the lines add up to the total";
  // "Abrir": the count of the admissions with AIH, the sums of all the unit's admissions.
  c_->Click("btnGerar");
  ASSERT_TRUE(c_->WaitIdle());
  // The count keeps to the admissions with AIH number although the sums below take in 8003 too, so
  // count and sums on the screen cover different sets.
  EXPECT_EQ(c_->Text("pnNumero_Internacao"), "2");
  // 300,00 of admission 8001 plus 999,00 of 8003, which the paper left out. The 777,00 of unit 2
  // is in neither.
  EXPECT_EQ(c_->Text("lblSH_DIRETO_PROPRIO"), "1.299,00");
  // The paper's 620,02 plus 999,00. This label carries no thousands separator, unlike the one
  // above, so the expected text has to keep that difference.
  EXPECT_EQ(c_->Text("lbTotal"), "1619,02");
  // This amount and the next belong to 8002, which has an AIH number, so they match the paper's
  // column totals.
  EXPECT_EQ(c_->Text("lblSH_DIRETO_TERCEIRO"), "10,01");
  EXPECT_EQ(c_->Text("lblSP_RATEADO_PROPRIO"), "300,00");
  // Another presentation: its own count on the screen and on paper.
  c_->Change("edApresentacao", "02/2025");
  ASSERT_TRUE(c_->WaitIdle());
  const std::string fevereiro = test::Espacos(Imprime());
  // Admission 8005 is the one of 02/2025. The screen was last generated for 03/2025, so a count of
  // 2 here would mean the print had reused it.
  EXPECT_NE(fevereiro.find("Nº de Internações: 1"), std::string::npos) << fevereiro;
  EXPECT_NE(fevereiro.find("TOTAL GERAL: 50,00 0,00 0,00 0,00 0,00 0,00 50,00"), std::string::npos) << fevereiro;
  // Printing also brings the panel up to date, without another click on btnGerar.
  EXPECT_EQ(c_->Text("pnNumero_Internacao"), "1");
  // Blanks left in the mask find nothing; the empty printout still comes.
  c_->Change("edApresentacao", "  /    ");
  c_->Click("btnGerar");
  ASSERT_TRUE(c_->WaitIdle());
  // Zero replaces the 1 left by February: a search without a match must clear the count and the
  // total, not leave the earlier ones standing.
  EXPECT_EQ(c_->Text("pnNumero_Internacao"), "0");
  EXPECT_EQ(c_->Text("lbTotal"), "0,00");
}

}  // namespace
}  // namespace orv
