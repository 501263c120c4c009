// The admission lists over the session protocol on a fresh database: an admission billed with three
// procedures (one code launched twice) counted once, its ages by birthday, and the admissions x AIH by
// insurer with the open ones and the re-presented copies.
#include <gtest/gtest.h>

#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Admission 41 (07/2025, SUS) entered on the patient's 25th birthday; its procedure 0303010010 is
// launched twice. Admission 42 is still open, 8403 a re-presented copy of 41, 43 of another insurer.
const char* const kFixtureFrmRelSihInternacoesTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO, TIPO_CIH) VALUES (1, 'SUS', 'SUS', '0')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO) VALUES (902, 'PLANO BOM', 'PLANO BOM')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO) VALUES (9831, 'PACIENTE TRES PROCED', '2000-07-10')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9832, 'PACIENTE EM ABERTO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9833, 'PACIENTE DO PLANO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9401, 'UNIFICADA', '0303010010', "
    "'TRATAMENTO CLINICO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9402, 'UNIFICADA', '0411010010', "
    "'PARTO CESARIANO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9403, 'UNIFICADA', '0310010012', "
    "'PARTO NORMAL')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, NMATRICULA, CD_CONVENIO, "
    "DT_INTERNA, DT_SAIDA, FLG_REAPRESENTACAO) VALUES (8401, 1, 41, '07/2025', '3525100000401', 9831, 1, '2025-07-10', "
    "'2025-07-12', 'N')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, NMATRICULA, CD_CONVENIO, "
    "DT_INTERNA, "
    "FLG_REAPRESENTACAO) VALUES (8402, 1, 42, '08/2025', 9832, 1, '2025-08-01', 'N')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, NMATRICULA, CD_CONVENIO, "
    "DT_INTERNA, DT_SAIDA, FLG_REAPRESENTACAO) VALUES (8403, 1, 41, '08/2025', '3525100000403', 9831, 1, '2025-07-10', "
    "'2025-07-12', 'S')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, DT_INTERNA, DT_SAIDA, "
    "FLG_REAPRESENTACAO) VALUES (8404, 1, 43, 9833, 902, '2025-07-15', '2025-07-16', 'N')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, VAL_SH_DIRETO_PROPRIO) VALUES "
    "(8401, 1, 9401, 1, 10)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, VAL_SP_DIRETO_PROPRIO) VALUES "
    "(8401, 2, 9402, 1, 20)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, VAL_SH_DIRETO_PROPRIO) VALUES (8401, 3, "
    "9403, 5)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, VAL_SH_DIRETO_PROPRIO) VALUES "
    "(8401, 4, 9401, 1, 2.5)",
};

// Both tests read the same admissions but from different sides: the first goes by the billed month
// and its procedures, the second by insurer, dates and numbers.
class FormRelSihInternacoes : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelSihInternacoesTest); }
};

// Printing is checked first, then the two refusals in a reopened window, and last the ages, which
// are read from the data set and not from paper.
TEST_F(FormRelSihInternacoes, AdmissionWithItsProceduresCountedOnce) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Hosp_Internacoes_Procedimentos", "edMes");
  c_->Change("edMes", "07/2025");
  ASSERT_TRUE(c_->WaitIdle());
  const std::string t = test::Espacos(Imprime());
  // Procedure 0303010010 has launches of 10,00 and 2,50 and prints as one line of 12,50. The
  // admission adds up to 12,50 + 5,00 = 17,50 in the first column and 20,00 in the third, 37,50 in
  // all. Its four launches still count as one admission.
  for (const char* l : {"RELATÓRIO DE INTERNAÇÕES FATURADAS COM PROCEDIMENTOS [AIH/SUS] [MÊS: 07/2025]",
                        "Internação: 41 Paciente: PACIENTE TRES PROCED Dt.Internação: 10/07/2025",
                        "0303010010 TRATAMENTO CLINICO 12,50 0,00 0,00 0,00 0,00 0,00 12,50",
                        "0411010010 PARTO CESARIANO 0,00 0,00 20,00 0,00 0,00 0,00 20,00",
                        "0310010012 PARTO NORMAL 5,00 0,00 0,00 0,00 0,00 0,00 5,00",
                        "Totais Internação: 17,50 0,00 20,00 0,00 0,00 0,00 37,50", "Internações: 1"})
    EXPECT_NE(t.find(l), std::string::npos) << l << "\n" << t;
  // Declared out here because the closure run in the session fills it and the check comes after
  // that.
  std::string idades;
  c_->Click("btnCancelar");
  // The next Abre is for a window with the same control names, so the old one has to be gone
  // before it opens.
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edMes"); }));
  Abre("TfrmRel_Hosp_Internacoes_Procedimentos", "edMes");
  // The reopened window starts without month and period, and one of the two is required.
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe ou o Mês ou o Período dos lançamentos!");
  c_->Change("edMes", "07/2025");
  // Admission 41 has no character of admission in the rows above, so asking for the elective ones
  // leaves nothing to print.
  c_->Change("cbTipoInterna", "Eletivo");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nenhuma lançamento encontrado para o mês/período informado!");
  // The ages read in layout mode: whole years by birthday, 25 on the 25th birthday and at the exit.
  c_->Change("cbTipoInterna", "Todos");
  ASSERT_TRUE(c_->WaitIdle());
  c_->Run([&] {
    // With the tag at 1 the print handler leaves the query's data set open for the layout, so its
    // fields can be read right after the call.
    aberto_->cdsRel.Tag = 1;
    aberto_->btnImprimirClick();
    data::TClientDataSet& d = aberto_->cdsRel;
    d.First();
    // The patient was born on 10/07/2000 and entered on 10/07/2025. Those 9131 days divided by
    // 365,25 give 24,999, which would cut to 24; counting birthdays gives 25. The exit two days
    // later gives 25 too.
    idades = d.FieldByName("IDADE_ENTRADA").AsString() + "/" + d.FieldByName("IDADE_ALTA").AsString();
    // Closes the data set and puts the tag back, so the window does not stay in layout mode.
    d.Close();
    d.Tag = 0;
  });
  EXPECT_EQ(idades, "25/25");
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edMes"); }));
}

// Each case opens a new window, applies its filters, prints, and compares what must and must not
// be there. A last search outside the table checks the empty result.
TEST_F(FormRelSihInternacoes, AdmissionsByInsurerWithTheirAih) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // The totals follow from four admissions. By default 8401 is left: 8402 is open, 8403 a copy,
  // 8404 of another insurer. Showing open ones adds 8402; clearing the insurer instead adds 8404.
  // By exit date from 14/07 on, 8401 (12/07) drops out and 8404 (16/07) stays. Numbers 42 to 43
  // take 8402 and 8404, which needs both the insurer cleared and the open ones shown.
  const struct {
    const char* nome;
    // Control and value pairs, applied in this order over the defaults of a new window. An empty
    // value clears a default, as for edConvenio.
    std::vector<std::pair<const char*, const char*>> controles;
    std::vector<const char*> linhas;
    // Texts that must not be printed. They prove the exclusions by name, which a total alone would
    // not.
    std::vector<const char*> ausentes;
  } casos[] = {
      {"SUS by default, open ones and copies left out",
       {},
       {"RELATÓRIO DE INTERNAÇÕES x AIH", "(Período: Dt.Internação: todas as datas) (Convênio: SUS)", "Convênio: 1 SUS",
        "41 3525100000401 07/2025 PACIENTE TRES PROCED 10/07/2025 12/07/2025", "Total Convênio: 1", "Total Geral: 1"},
       {"PACIENTE EM ABERTO", "3525100000403", "PLANO BOM"}},
      {"open ones shown", {{"cbEmAberto", "true"}}, {"PACIENTE EM ABERTO", "Total Geral: 2"}, {"3525100000403"}},
      {"every insurer", {{"edConvenio", ""}}, {"Convênio: 902 PLANO BOM", "PACIENTE DO PLANO", "Total Geral: 2"}, {}},
      {"exit dates", {{"cbData", "Data da Alta"}, {"edData1", "14/07/2025"}, {"edData2", "31/07/2025"}, {"edConvenio", ""}},
       {"(Período: Dt.Saída: 14/07/2025 à 31/07/2025)", "PACIENTE DO PLANO", "Total Geral: 1"}, {"PACIENTE TRES"}},
      {"from a date on", {{"edData1", "01/07/2025"}}, {"(Período: Dt.Internação: a partir de 01/07/2025) (Convênio"}, {}},
      {"up to a date", {{"edData2", "31/07/2025"}}, {"(Período: Dt.Internação: até 31/07/2025) (Convênio"}, {}},
      {"admission numbers", {{"edInternaDe", "42"}, {"edInternaAte", "43"}, {"edConvenio", ""}, {"cbEmAberto", "true"}},
       {"(Internação de: 42) (Internação até: 43)", "Total Geral: 2"}, {"PACIENTE TRES"}},
  };
  for (const auto& c : casos) {
    Abre("TfrmRel_Hosp_Internacoes_AIH", "edData1");
    for (const auto& [controle, valor] : c.controles) {
      c_->Change(controle, valor);
      // Lets the session finish handling one control before the next is changed.
      ASSERT_TRUE(c_->WaitIdle());
    }
    const std::string t = test::Espacos(Imprime());
    // The case name goes into the failure text, since the same loop serves them all. The checks
    // are not fatal, so one run reports every missing line of a case.
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    for (const char* l : c.ausentes) EXPECT_EQ(t.find(l), std::string::npos) << c.nome << ": " << l;
    // The window is closed after each case so that no filter carries over into the next.
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edData1"); }));
  }
  Abre("TfrmRel_Hosp_Internacoes_AIH", "edData1");
  // A valid period before the first admission: the filters are accepted and the refusal comes from
  // the empty result.
  c_->Change("edData1", "01/01/2020");
  c_->Change("edData2", "31/01/2020");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nenhuma Internação foi encontrada!");
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edData1"); }));
}

}  // namespace
}  // namespace orv
