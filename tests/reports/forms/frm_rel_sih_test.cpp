// The SIH reports over the session protocol on a fresh database: the billed procedures of a competence
// with their prefix lists (an empty item dropped) and character, the billed admissions in their three
// models with the medicines and materials at either price, the price choice put back by the other
// models, the checks and the empty messages.
#include <gtest/gtest.h>

#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// 06/2025 at unit 1: admission 31 (elective, principal procedure 0303010010) with three realised
// procedures (10,0050, 10,0050 and 5,00), a drug launched twice (1 and 3 at 2,00, selling price 2,50)
// and a material (2 at 5,00, stock price 6,00); admission 32 (urgency) without procedures. Unit 2 has
// an admission of its own. Admission 33 is an insurer's: its APRESENTACAO is its CIHA month, and no SIH
// report lists it.
const char* const kFixtureFrmRelSihTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO, TIPO_CIH) VALUES (97, 'SERRA TESTE', 'SERRA', '1')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_MUNICIPIO) VALUES (9823, 'PACIENTE CONVENIO', '3100002')",
    "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('97', 'CLINICA MEDICA')",
    "INSERT INTO CARATER_INTERNA (CD_CARATER_INTERNA, DE_CARATER_INTERNA, CD_CARATER_INTERNA_TISS) VALUES ('97', "
    "'ELETIVO', 'E')",
    "INSERT INTO CARATER_INTERNA (CD_CARATER_INTERNA, DE_CARATER_INTERNA, CD_CARATER_INTERNA_TISS) VALUES ('98', "
    "'URGENCIA', 'U')",
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3100002', 'CIDADE DO SIH', 'MG')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_MUNICIPIO) VALUES (9821, 'PACIENTE ELETIVO', '3100002')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_MUNICIPIO) VALUES (9822, 'PACIENTE URGENTE', '3100002')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9301, 'UNIFICADA', '0303010010', "
    "'TRATAMENTO CLINICO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9302, 'UNIFICADA', '0411010010', "
    "'PARTO CESARIANO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9303, 'UNIFICADA', '0310010012', "
    "'PARTO NORMAL')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, NMATRICULA, CD_CLINICA, "
    "CD_CARATER_INTERNA, ID_PROCED_REA, DT_INTERNA, DT_SAIDA) VALUES (8201, 1, 31, '06/2025', '3525100000201', 9821, "
    "'97', "
    "'97', 9301, '2025-06-01', '2025-06-04')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, NMATRICULA, CD_CLINICA, "
    "CD_CARATER_INTERNA, DT_INTERNA, DT_SAIDA) VALUES (8202, 1, 32, '06/2025', '3525100000202', 9822, '97', '98', "
    "'2025-06-02', '2025-06-03')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, NMATRICULA) "
    "VALUES (8203, 2, 31, '06/2025', '3525100000203', 9821)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, VAL_SH_DIRETO_PROPRIO) "
    "VALUES (8201, 1, 9301, 1, 10.005)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, VAL_SP_DIRETO_PROPRIO) "
    "VALUES (8201, 2, 9302, 1, 10.005)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES (8201, 3, "
    "9303, 5)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES (8203, 1, "
    "9301, 999)",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, NMATRICULA, CD_CLINICA, "
    "CD_CARATER_INTERNA, CD_CONVENIO, DT_INTERNA, DT_SAIDA) VALUES (8204, 1, 33, '06/2025', 9823, '97', '97', 97, "
    "'2025-06-05', '2025-06-06')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, VAL_SP_DIRETO_PROPRIO) "
    "VALUES (8204, 1, 9302, 1, 777)",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1, TIPOPRO) VALUES ('MED02', 'DIPIRONA', 'CP', 'P')",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1, TIPOPRO) VALUES ('MAT02', 'GAZE', 'PC', 'M')",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUN1, VAUNVEN) VALUES (1, 'MED02', 2.00, 2.50)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUN1) VALUES (1, 'MAT02', 6.00)",
    "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, DATAS, ID_INTERNACAO) VALUES (1, '2025', '0000009', "
    "'2025-06-02', 8201)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VAUN2, VATO2) VALUES (1, '2025', '0000009', 1, "
    "'MED02', 1, 2, 2)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VAUN2, VATO2) VALUES (1, '2025', '0000009', 2, "
    "'MED02', 3, 2, 6)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VAUN2, VATO2) VALUES (1, '2025', '0000009', 3, "
    "'MAT02', 2, 5, 10)",
};

// Both SIH windows used here have edMes and btnCancelar, so one closing helper serves the three
// tests.
class FormRelSih : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelSihTest); }
  // Cancels the open window and waits until its month box is gone, so that a following Abre does
  // not meet the old controls. A failed wait ends this method and is recorded, but the calling
  // test goes on.
  void Fecha() {
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edMes"); }));
  }
};

// One print with its filters and what to look for in the text. The two table-driven tests share
// it.
struct Caso {
  const char* nome;
  // A vector of pairs and not a map, because the order counts and a control may come twice: one
  // case chooses a model, then a price, then another model.
  std::vector<std::pair<const char*, const char*>> controles;
  // Fragments that must appear in the text after its spacing is normalised, so columns are written
  // with single spaces.
  std::vector<const char*> linhas;
  // Fragments that must not appear anywhere in the text, not even within a longer number.
  std::vector<const char*> ausentes;
};

// Runs the filter table first, then the checks on a missing month and an empty result, and last
// the layout button, which follows other rules.
TEST_F(FormRelSih, BilledProceduresByPrefixListsAndCharacter) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // The three amounts are rounded first: 10,01 + 10,01 + 5,00 = 25,02. Item 9303 is inserted
  // without QTD_ATO and still counts 1. Prefixes 0310 and 0411 leave 5,00 + 10,01 = 15,01; an
  // empty prefix would match any code and bring TRATAMENTO back. The principal procedure chooses
  // admissions and not lines, so 0303 keeps all three procedures of admission 31.
  const std::vector<Caso> casos = {
      {"the competence",
       {},
       {"Relatório de Procedimentos Faturados [Mês: 06/2025]", "PARTO CESARIANO 0411010010 1 10,01",
        "TRATAMENTO CLINICO 0303010010 1 10,01", "PARTO NORMAL 0310010012 1 5,00", "TOTAL: 3 25,02"},
       {"999", "777"}},
      {"two prefixes", {{"edProced", "0310,0411"}}, {"[Procedimento(s): 0310,0411%]", "TOTAL: 2 15,01"}, {"TRATAMENTO"}},
      {"an empty item is dropped", {{"edProced", "0310,,0411"}}, {"TOTAL: 2 15,01"}, {"TRATAMENTO"}},
      {"the principal procedure", {{"edProcedPrincipal", "0303"}}, {"[Proc. Principal: 0303]", "TOTAL: 3 25,02"}, {}},
      {"elective", {{"cbTipoInterna", "Eletivo"}}, {"[Caráter: Eletivas]", "TOTAL: 3 25,02"}, {}},
  };
  for (const Caso& c : casos) {
    Abre("TfrmRel_Hosp_Procedimentos_Faturados", "edMes");
    c_->Change("edMes", "06/2025");
    for (const auto& [controle, valor] : c.controles) c_->Change(controle, valor);
    // The filters here do not depend on one another, so one wait after the last change is enough.
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    for (const char* l : c.ausentes) EXPECT_EQ(t.find(l), std::string::npos) << c.nome << ": " << l;
    // The total is the sum of the printed lines.
    const std::string total = test::SomaColuna(t, R"(^TOTAL: \d+ (\d[\d.]*,\d\d)$)");
    // Matches lines that begin with a non-digit and end in a ten-digit code, a quantity and an
    // amount. The TOTAL line has no such code and stays out, so the printed total is compared with
    // an independent sum.
    EXPECT_EQ(test::SomaColuna(t, R"(^\D.* \d{10} \d+ (\d[\d.]*,\d\d)$)"), total) << c.nome;
    Fecha();
  }
  Abre("TfrmRel_Hosp_Procedimentos_Faturados", "edMes");
  // A new window has no month, and this report offers no period in its place.
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe o Mês de Referência dos lançamentos!");
  c_->Change("edMes", "06/2025");
  // The urgent admission, 32, has no realised procedures, so the filter is valid but yields no
  // line.
  c_->Change("cbTipoInterna", "Urgência/Emergência");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nenhuma lançamento encontrado para o mês/período informado!");
  // "Layout" without a competence reads the current month and shows no message.
  c_->Change("edMes", "");
  ASSERT_TRUE(c_->WaitIdle());
  // The earlier refusals have already left messages, so silence is proved by the count not
  // growing; the text of the last message would not show it.
  const size_t antes = NumMensagens();
  c_->Click("btnLayout");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmRelatorios"); }));
  // The layout window is modal and would keep the click waiting. It is found by name among the
  // session's forms and ended with a cancel result from inside the session.
  c_->Run([&] {
    for (web::Form* f : web::Session::Current().Forms())
      if (f->Name() == "frmRelatorios") f->SetModalResult(web::mrCancel);
  });
  // The click's handler resumes once the modal window closes, so the message count is compared
  // after this wait.
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmRelatorios"); }));
  EXPECT_EQ(NumMensagens(), antes);
  Fecha();
}

// The table walks through the report models and the two prices of medicines and materials; the
// refusals follow in a window of their own.
TEST_F(FormRelSih, BilledAdmissionsInThreeModels) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // Admission 31 has 10,01 + 5,00 = 15,01 hospital and 10,01 professional, 25,02. At the launch
  // price the drug adds 2,00 + 6,00 and the material 10,00, giving 43,02. Updated, 4 units at the
  // selling price 2,50 make 10,00 and 2 of the material, which has no selling price, at 6,00 make
  // 12,00, giving 47,02. Admission 32 has no principal procedure, so it is the one listed as
  // ignored.
  const std::vector<Caso> casos = {
      {"details and total",
       {},
       {"RELATÓRIO DE INTERNAÇÕES FATURADAS [AIH/SUS] [MÊS: 06/2025]", "Município: 3100002 CIDADE DO SIH MG",
        "PACIENTE ELETIVO 31 01/06/2025 04/06/2025 25,02", "PACIENTE URGENTE 32 02/06/2025 03/06/2025 0,00",
        "Totais Município: 2 25,02", "Total Geral 2 25,02"},
       {"999", "PACIENTE CONVENIO", "777"}},
      {"shared values at the launch price",
       {{"cbModeloRel", "Com valores rateados"}, {"cbTipoPreco", "Preço do Lançamento"}},
       {"Medicamento", "PACIENTE ELETIVO 31 15,01 0,00 10,01 0,00 0,00 0,00 8,00 10,00 43,02", "Total Geral 2"}, {}},
      {"shared values at the updated price",
       {{"cbModeloRel", "Com valores rateados"}, {"cbTipoPreco", "Atualizar Preço (Recalcular)"}},
       {"PACIENTE ELETIVO 31 15,01 0,00 10,01 0,00 0,00 0,00 10,00 12,00 47,02"}, {}},
      {"shared values without prices", {{"cbModeloRel", "Com valores rateados"}},
       {"PACIENTE ELETIVO 31 15,01 0,00 10,01 0,00 0,00 0,00 25,02"}, {"Medicamento", "43,02"}},
      {"the clinic model after a price choice totals the six amounts",
       {{"cbModeloRel", "Com valores rateados"}, {"cbTipoPreco", "Preço do Lançamento"},
        {"cbModeloRel", "Com valores rateados agrupado por clínica"}},
       {"Clínica: 97 CLINICA MEDICA", "PACIENTE ELETIVO 31 01/06/2025 04/06/2025 15,01 0,00 10,01 0,00 0,00 0,00 25,02",
        "Totais Clínica: 2"},
       {"43,02"}},
      {"ignored principal procedure", {{"cbProcedimento", "Proc. Ignorado"}}, {"PACIENTE URGENTE 32", "Total Geral 1 0,00"},
       {"PACIENTE ELETIVO"}},
  };
  for (const Caso& c : casos) {
    // A new window for each case, so that a model or price chosen before does not decide the next
    // result.
    Abre("TfrmRel_Hosp_Internacoes_Faturadas", "edMes");
    c_->Change("edMes", "06/2025");
    for (const auto& [controle, valor] : c.controles) {
      c_->Change(controle, valor);
      // Waits after each change, unlike the procedures test: changing the model acts on the price
      // choice, so the session must have handled one before the other arrives. The clinic case
      // depends on it, as its last change has to drop the price already chosen.
      ASSERT_TRUE(c_->WaitIdle());
    }
    const std::string t = test::Espacos(Imprime());
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    // In the clinic case the absent 43,02 shows that the earlier price choice no longer adds
    // medicines and materials to the total.
    for (const char* l : c.ausentes) EXPECT_EQ(t.find(l), std::string::npos) << c.nome << ": " << l;
    Fecha();
  }
  Abre("TfrmRel_Hosp_Internacoes_Faturadas", "edMes");
  EXPECT_EQ(Imprime(), "");
  // This report accepts a month or a period, so its message names both.
  EXPECT_EQ(Ultima(), "Informe ou o Mês ou o Período dos lançamentos!");
  // A well-formed month without admissions passes the first check and reaches the second message.
  c_->Change("edMes", "01/2020");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nenhum lançamento encontrado para o mês/período informado!");
  Fecha();
}

// A single code's box takes no more than its column; a value the database still refuses (one set past the
// browser's limit) is told naming its box, never as the driver's text, and nothing is read.
TEST_F(FormRelSih, ClinicBoxLimitedToItsColumnAndARefusedValueNamed) {
  Abre("TfrmRel_Hosp_Procedimentos_Faturados", "edMes");
  // The limit sent to the browser is the width of the column, two characters, as in the clinic
  // code 97.
  EXPECT_EQ(c_->Prop("edClinica", "maxlen"), 2);
  // The same text is expected from both paths, the lookup on leaving the box and the report's
  // read, so neither may word the refusal in its own way.
  const std::string recusa = "Valor inválido no campo Clínica: ABC123";
  // On leaving the box, its lookup.
  c_->Run([&] { aberto_->Edit("edClinica")->SetText("ABC123"); });
  // Setting the text from inside the session does not leave the box, so the exit is sent
  // separately to start the lookup.
  c_->Send(c_->Id("edClinica"), "exit");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Ultima(), recusa);
  // On printing, the report's read.
  c_->Change("edMes", "06/2025");
  c_->Run([&] { aberto_->Edit("edClinica")->SetText("ABC123"); });
  ASSERT_TRUE(c_->WaitIdle());
  // The last message already equals the expected text from the first half. Waiting for the count
  // to grow makes sure that the one compared below comes from the print.
  const size_t antes = NumMensagens();
  // Clicked directly so that the wait can be for the message, the outcome expected here.
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitFor([&] { return NumMensagens() > antes; }));
  EXPECT_EQ(Ultima(), recusa);
  // btnSair belongs to the preview; its absence shows that the refusal stopped the print before
  // anything was displayed.
  EXPECT_FALSE(c_->Has("btnSair")) << "nothing is previewed";
  Fecha();
}

}  // namespace
}  // namespace orv
