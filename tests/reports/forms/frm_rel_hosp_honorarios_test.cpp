// The hospital fees by professional over the session protocol on a fresh database: the competence of the
// presentation or of the procedure, the exit dates each on its own, the code lists (a set, a pattern,
// one code) together with the professionals, both models, the checks.
#include <gtest/gtest.h>

#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Unit 1: admission 51 presented in 09/2025 (exit 05/09) with three procedures of two professionals,
// admission 52 presented in 10/2025 (exit 02/10) with a procedure of competence 09/2025. Unit 2 has
// an admission of 09/2025. The same patient's insurer admission 53 took 09/2025 as its CIHA month: its
// procedure is no SUS fee, and no model counts it.
const char* const kFixtureFrmRelHospHonorariosTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO, TIPO_CIH) VALUES (95, 'SERRA TESTE', 'SERRA', '1')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('0031', 'DR ALFA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('0032', 'DR BETA')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0310010039', 'PARTO NORMAL')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0411010034', 'PARTO CESARIANO')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0303010010', 'TRATAMENTO CLINICO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9501, 'UNIFICADA', '0310010039', "
    "'PARTO NORMAL')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9502, 'UNIFICADA', '0411010034', "
    "'PARTO CESARIANO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9503, 'UNIFICADA', '0303010010', "
    "'TRATAMENTO CLINICO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9841, 'PACIENTE HONORARIO')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) "
    "VALUES (8501, 1, 51, '09/2025', 9841, '2025-09-01', '2025-09-05')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) "
    "VALUES (8502, 1, 52, '10/2025', 9841, '2025-09-28', '2025-10-02')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, NMATRICULA, DT_INTERNA, DT_SAIDA) "
    "VALUES (8503, 2, 51, '09/2025', 9841, '2025-09-01', '2025-09-05')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, CMPT) VALUES (8501, 1, "
    "9501, '0031', 1, '09/2025')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, CMPT) VALUES (8501, 2, "
    "9502, '0032', 2, '09/2025')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, CMPT) VALUES (8501, 3, "
    "9503, '0031', 1, '09/2025')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, CMPT) VALUES (8502, 1, "
    "9501, '0031', 1, '09/2025')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, CMPT) VALUES (8503, 1, "
    "9501, '0031', 5, '09/2025')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, NMATRICULA, DT_INTERNA, DT_SAIDA, "
    "CD_CONVENIO) VALUES (8504, 1, 53, '09/2025', 9841, '2025-09-02', '2025-09-04', 95)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, CMPT) VALUES (8504, 1, "
    "9501, '0031', 7, '09/2025')",
};

// GoogleTest runs SetUpTestSuite once before the first test, so both tests share one set of rows.
// Neither inserts or deletes a row itself; they differ in what they type into the form. A row
// added to the fixture shifts the totals of every case whose filters it passes.
class FormRelHonorariosHosp : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelHospHonorariosTest); }
  // The wait is for the presentation field to leave the client, because the next Abre is given the
  // same field name and must not be satisfied by the form that is still closing. A failed ASSERT
  // here returns from this helper, not from the test that called it.
  void Fecha() {
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edApresentacao"); }));
  }
};

// The totals are quantities, not rows. Under presentation 09/2025, unit 1 has 1 + 2 + 1 = 4 from
// admission 51, while the 5 of unit 2 and the insurer's 7 stay out. Choosing by the procedure's
// competence adds the 1 of admission 52 and gives 5; an upper exit date of 01/10/2025 takes it
// away again, since that patient left on 02/10. The two listed codes give 1 + 2 = 3.
TEST_F(FormRelHonorariosHosp, FeesPerProfessionalByCompetenceAndLists) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const struct {
    const char* nome;
    // Pairs of control and value, applied in the written order on top of the competence 09/2025.
    // An empty list tests the form as it opens.
    std::vector<std::pair<const char*, const char*>> controles;
    std::vector<const char*> linhas;
    // Kept as text because it is joined to the printed label and also compared with the sum of the
    // professionals' column.
    const char* total;
  } casos[] = {
      {"the presentation",
       {},
       {"RELATÓRIO DE HONORÁRIOS SINTÉTICO", "Unidade: 1 - HOSPITAL MUNICIPAL SÃO JOSÉ", "Apresentação da AIH: 09/2025",
        "DR ALFA 0031", "0310010039 PARTO NORMAL 1", "0303010010 TRATAMENTO CLINICO 1", "Total: 2", "DR BETA 0032",
        "0411010034 PARTO CESARIANO 2"},
       "4"},
      {"two codes exactly", {{"edProcedimento", "0310010039,0411010034"}}, {}, "3"},
      {"a pattern", {{"edProcedimento", "0310%"}}, {}, "1"},
      {"a code and a professional", {{"edProcedimento", "0411010034"}, {"edProfissional", "0032"}}, {"DR BETA"}, "2"},
      {"the procedure's competence", {{"cbOpcao", "Competência do Procedimento"}},
       {"Competência do Procedimento: 09/2025", "0310010039 PARTO NORMAL 2"}, "5"},
      {"the upper exit date alone", {{"cbOpcao", "Competência do Procedimento"}, {"edDataAte", "01/10/2025"}}, {}, "4"},
      {"analytic", {{"cbModelo", "Analítico"}},
       {"RELATÓRIO DE HONORÁRIOS ANALÍTICO:", "51 05/09/2025 09/2025 PACIENTE HONORARIO 0310010039 PARTO NORMAL 09/2025 1"},
       "4"},
  };
  for (const auto& c : casos) {
    // A new form for each case keeps the filters of one case from reaching the next.
    Abre("TfrmRel_Hosp_Honorarios", "edApresentacao");
    c_->Change("edApresentacao", "09/2025");
    for (const auto& [controle, valor] : c.controles) c_->Change(controle, valor);
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    EXPECT_NE(t.find(std::string("Total Geral: ") + c.total), std::string::npos) << c.nome << "\n" << t;
    // The professionals' totals add up to the grand total.
    EXPECT_EQ(test::SomaColuna(t, R"(^Total: (\d+)$)"), c.total) << c.nome;
    Fecha();
  }
}

// One form goes through all the checks, each step removing the cause of the message before it, so
// the steps cannot be reordered freely.
TEST_F(FormRelHonorariosHosp, ChecksAndLayoutWithoutCompetence) {
  Abre("TfrmRel_Hosp_Honorarios", "edApresentacao");
  // The form opens without a competence, so printing at once must be refused with its message and
  // no text.
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe a Apresentação!");
  c_->Change("edApresentacao", "09/2025");
  c_->Change("edDataAte", "99/99/2025");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Data Inválida!");
  // The bad date has to go, or its message would answer again instead of the empty result.
  c_->Change("edDataAte", "");
  // Professional 0032 alone performed this code. Each of the two filters finds rows by itself, but
  // together they find none, which shows that a row must pass both.
  c_->Change("edProcedimento", "0411010034");
  c_->Change("edProfissional", "0031");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nada a Imprimir");
  c_->Change("edApresentacao", "");
  ASSERT_TRUE(c_->WaitIdle());
  // The competence is now empty and the other two filters still match nothing. Either state
  // stopped the printing above, yet the layout has to open from it, and the unchanged message
  // count at the end proves that no check spoke.
  const size_t antes = NumMensagens();
  c_->Send(c_->Id("btnLayout"), "item", "0");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmRelatorios"); }));
  c_->Run([&] {
    // The layout form is looked up by name among the session's forms and ended with a cancel
    // result, so the test leaves without choosing a layout.
    for (web::Form* f : web::Session::Current().Forms())
      if (f->Name() == "frmRelatorios") f->SetModalResult(web::mrCancel);
  });
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmRelatorios"); }));
  EXPECT_EQ(NumMensagens(), antes);
  Fecha();
}

}  // namespace
}  // namespace orv
