// The unified-table compatibility reports and their pickers over the session protocol on a fresh
// database: the financing picker's "Todos", one unticked of five, "Nenhum" refused, "Cancelar", a value
// with a quote reaching the query bound; the modality picker narrowing the CBO report; the CID report
// refused without CBO and prefix; the clinic report's group header; the OPM report's types.
#include <gtest/gtest.h>

#include "platform/web/session.h"
#include "reports/forms/f_proced_filtro.h"
#include "reports/forms/f_rel_padrao.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Five procedures of the unified table, one financing type each (the last with a quote); three are
// compatible with CBO 225125, the first is outpatient (modality 01) and the second hospital (02); the
// first accepts a CID, is admitted by clinic 96 and has a compatible and an excluding OPM.
const char* const kFixtureFrmRelCompatibilidadesTest[] = {
    "INSERT INTO TU_CBO (CD_CBO, DE_CBO) VALUES ('225125', 'MEDICO CLINICO')",
    "INSERT INTO TU_MODALIDADE (CD_MODALIDADE, DE_MODALIDADE) VALUES ('91', 'AMBULATORIAL')",
    "INSERT INTO TU_MODALIDADE (CD_MODALIDADE, DE_MODALIDADE) VALUES ('92', 'HOSPITALAR')",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('X991', 'CID DE TESTE')",
    "INSERT INTO CLINICA (CD_CLINICA, DE_CLINICA) VALUES ('96', 'CIRURGIA')",
    "INSERT INTO TU_GRUPO_PROCED (CD_GRUPO_PROCED, DE_GRUPO_PROCED) VALUES ('03', 'PROCEDIMENTOS CLINICOS')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9601, 'UNIFICADA', '0301010072', "
    "'CONSULTA MEDICA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9602, 'UNIFICADA', '0301010080', "
    "'CONSULTA ESPECIALIZADA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9603, 'UNIFICADA', '0702010010', "
    "'PROTESE COMPATIVEL')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9604, 'UNIFICADA', '0702010029', "
    "'PROTESE EXCLUDENTE')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9605, 'UNIFICADA', '0301010099', "
    "'CONSULTA D''AGUA')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, TP_FINANCIAMENTO, COMPLEXIDADE, VLR_SH, VLR_SP) VALUES (9601, '01 ATENCAO "
    "BASICA', 'BAIXA', 10, 5)",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, TP_FINANCIAMENTO, COMPLEXIDADE) VALUES (9602, '02 FARMACIA', 'MEDIA')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, TP_FINANCIAMENTO, COMPLEXIDADE) VALUES (9603, '04 FAEC', 'ALTA')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, TP_FINANCIAMENTO, COMPLEXIDADE) VALUES (9604, '05 INCENTIVO', 'ALTA')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, TP_FINANCIAMENTO, COMPLEXIDADE) VALUES (9605, '06 MAC D''AGUA', 'MEDIA')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010072', '225125')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010080', '225125')",
    "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010099', '225125')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010072', '91')",
    "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010080', '92')",
    "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301010072', 'X991')",
    "INSERT INTO PCL (CD_CLINICA, CD_PROCED) VALUES ('96', '0301010072')",
    "INSERT INTO POPM (CD_PROCED, CD_OPM, QTD, TIPO) VALUES ('0301010072', '0702010010', 1, '1')",
    "INSERT INTO POPM (CD_PROCED, CD_OPM, QTD, TIPO) VALUES ('0301010072', '0702010029', 2, '2')",
};

// Shares one set of databases among the tests and adds the two gestures they repeat: a click on a
// picker row and the closing of a report form. Filters live in the open form, so a test that
// prints several times carries them from one print to the next.
class FormRelCompatibilidades : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelCompatibilidadesTest); }
  // Rows count from 1 in the order listed, so row 3 of the financing picker is "04 FAEC". A click
  // flips the tick of the row, and a second click on the same row restores it. The assertion
  // leaves just this helper when it fails; the calling test goes on.
  void ClicaLista(int linha) {
    c_->Send(c_->Id("dbgLista"), "rowclick", std::to_string(linha), {}, {{"f", "IMG_OK"}});
    ASSERT_TRUE(c_->WaitIdle());
  }
  // The argument is the name of a control of the form being closed; its disappearance is the sign
  // that the form is gone and another can be opened.
  void Fecha(const char* primeiro) {
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&, primeiro] { return !c_->Has(primeiro); }));
  }
};

TEST_F(FormRelCompatibilidades, FinancingPickerReturnsTheTickedValues) {
  std::vector<std::string> valores;
  std::string resumo;
  // The picker is shown here without a report: the action of the test form's button opens it and
  // copies its result into the two variables above. They are captured by reference, so they must
  // outlive every click on btnAcao.
  c_->Run([&] {
    form_->Acao = [&] {
      TfrmProced_Financiamento& p = frmProced_Financiamento();
      p.TABELA = "PT";
      // PROCED_TABUNIF is where the fixture stores the five TP_FINANCIAMENTO values that the
      // picker lists.
      p.TAB_PROC = "PROCED_TABUNIF";
      // ShowModal returns when the picker closes, so the two fields are read after the choice is
      // made. They are copied on a cancel as well, which lets the last step check that they were
      // emptied.
      const int r = p.ShowModal();
      valores = p.Valores;
      resumo = p.FILTRAR;
      return std::string(r == web::mrOk ? "ok" : "cancelado");
    };
  });
  auto abre = [&] {
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgLista"); }));
    ASSERT_TRUE(c_->WaitIdle());
  };
  auto fecha = [&](const char* botao) {
    c_->Click(botao);
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbgLista"); }));
    // The list can disappear before the action has finished copying the results, so the session
    // must be idle before they are compared.
    ASSERT_TRUE(c_->WaitIdle());
  };
  abre();
  fecha("btnOK");
  EXPECT_EQ(resumo, "TODOS");
  EXPECT_TRUE(valores.empty());
  // One unticked of five, the cursor elsewhere.
  abre();
  ClicaLista(3);
  // Two clicks on row 5 leave its tick as it was but move the cursor away from row 3, so the
  // result must come from the ticks and not from the current row.
  ClicaLista(5);
  ClicaLista(5);
  fecha("btnOK");
  // The summary joins the values with a comma and a space. The doubled quote in the fixture is SQL
  // escaping, so the value holds a single one.
  EXPECT_EQ(resumo, "01 ATENCAO BASICA, 02 FARMACIA, 05 INCENTIVO, 06 MAC D'AGUA");
  EXPECT_EQ(valores, (std::vector<std::string>{"01 ATENCAO BASICA", "02 FARMACIA", "05 INCENTIVO", "06 MAC D'AGUA"}));
  // Each showing starts with every value ticked; "Nenhum" then OK is refused.
  abre();
  c_->Click("btnNenhumaUnidade");
  ASSERT_TRUE(c_->WaitIdle());
  c_->Click("btnOK");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Ultima(), "Selecione pelo menos 1 item!");
  // The refusal keeps the picker open with nothing ticked, so the two clicks below tick rows 1 and
  // 4 instead of unticking them.
  EXPECT_TRUE(c_->Has("dbgLista"));
  ClicaLista(1);
  ClicaLista(4);
  fecha("btnOK");
  EXPECT_EQ(valores, (std::vector<std::string>{"01 ATENCAO BASICA", "05 INCENTIVO"}));
  abre();
  ClicaLista(2);
  fecha("btnCancelar");
  // The previous showing left two values here, so the empty list proves that a cancel replaces the
  // old result.
  EXPECT_TRUE(valores.empty());
  EXPECT_EQ(resumo, "");
}

// The same form stays open for four prints, each with the picker choices left by the steps before
// it.
TEST_F(FormRelCompatibilidades, CboReportNarrowedByThePickers) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Comp_Procedimento_CBO", "edCBO");
  std::string t = test::Espacos(Imprime());
  // Three PCBO rows link 225125 to 0301010072, 0301010080 and 0301010099, hence the total of 3;
  // the two protheses have none. The last number of a line is the ID_PROCED.
  for (const char* l : {"RELATÓRIO DE PROCEDIMENTOS COMPATÍVEIS COM O CBO", "[CBO: TODOS] [Tp. Financ.: TODOS]",
                        "225125 MEDICO CLINICO", "CONSULTA MEDICA 0301010072 9601", "CONSULTA D'AGUA 0301010099 9605",
                        "TOTAL: 3"})
    EXPECT_NE(t.find(l), std::string::npos) << l << "\n" << t;
  // The modality picker: outpatient only.
  c_->Click("btnSel_hdModalidade");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgLista"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // Unticks HOSPITALAR, the second row, and leaves AMBULATORIAL.
  ClicaLista(2);
  c_->Click("btnOK");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbgLista"); }));
  ASSERT_TRUE(c_->WaitIdle());
  t = test::Espacos(Imprime());
  EXPECT_NE(t.find("[Tp. Financ.: TODOS] [Complex.: TODOS] [Modalid.: AMBULATORIAL]"), std::string::npos) << t;
  // Only 0301010072 has a PM row for modality 91. 0301010080 is linked to 92, and 0301010099 has
  // no modality at all, so both drop out.
  EXPECT_NE(t.find("TOTAL: 1"), std::string::npos) << t;
  EXPECT_EQ(t.find("CONSULTA ESPECIALIZADA"), std::string::npos);
  // The financing value with a quote, bound: all modalities again.
  c_->Click("btnSel_hdModalidade");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgLista"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // A showing starts with everything ticked, so a plain OK lifts the modality filter. Without this
  // step 0301010099, which has no PM row, could not appear in the next print.
  c_->Click("btnOK");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbgLista"); }));
  c_->Click("btnSel_hdFinanciamento");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgLista"); }));
  ASSERT_TRUE(c_->WaitIdle());
  c_->Click("btnNenhumaUnidade");
  ASSERT_TRUE(c_->WaitIdle());
  ClicaLista(5);
  c_->Click("btnOK");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbgLista"); }));
  ASSERT_TRUE(c_->WaitIdle());
  t = test::Espacos(Imprime());
  // Pasted into the SQL text, the quote of this value would end the literal early; bound, it finds
  // the one procedure with that financing.
  EXPECT_NE(t.find("[Tp. Financ.: 06 MAC D'AGUA]"), std::string::npos) << t;
  EXPECT_NE(t.find("CONSULTA D'AGUA 0301010099"), std::string::npos) << t;
  EXPECT_NE(t.find("TOTAL: 1"), std::string::npos) << t;
  // The financing filter still holds 06, while 0301010072 is financed by 01, so the two filters
  // together leave nothing.
  c_->Change("cdProced", "0301010072");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nenhuma procedimento encontrado!");
  Fecha("edCBO");
}

// Runs three forms one after the other; each is closed before the next is opened.
TEST_F(FormRelCompatibilidades, CidClinicAndOpmReports) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Comp_CID_Procedimento_CBO", "edCD_CBO");
  // With neither a CBO nor a code prefix the form refuses to print. The prefix typed next is
  // enough, and the header shows it as 0301%.
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe um CBO ou uma parte do código de um procedimento!");
  c_->Change("edCD_PROCED", "0301");
  ASSERT_TRUE(c_->WaitIdle());
  std::string t = test::Espacos(Imprime());
  EXPECT_NE(t.find("[CBO: TODOS] [PROCED.: 0301%] [SOMENTE PROCEDIMENTOS QUE EXIGEM UM CID]"), std::string::npos) << t;
  EXPECT_NE(t.find("X991 CID DE TESTE"), std::string::npos) << t;
  // This procedure fits the prefix but has no PC row, so it stays out while the form asks for
  // procedures that require a CID. Once chExige is cleared it must appear.
  EXPECT_EQ(t.find("CONSULTA ESPECIALIZADA"), std::string::npos) << t;
  c_->Change("chExige", "false");
  ASSERT_TRUE(c_->WaitIdle());
  t = test::Espacos(Imprime());
  EXPECT_NE(t.find("0301010080 CONSULTA ESPECIALIZADA"), std::string::npos) << t;
  Fecha("edCD_CBO");

  Abre("TfrmRel_Comp_Procedimento_Clinica", "edClinica");
  t = test::Espacos(Imprime());
  EXPECT_NE(t.find("CLÍNICA: 96 CIRURGIA"), std::string::npos) << t;
  EXPECT_NE(t.find("Grupo: 03 PROCEDIMENTOS CLINICOS"), std::string::npos) << t;
  // The two amounts are VLR_SH and VLR_SP of procedure 9601, 10 and 5 in the fixture.
  EXPECT_NE(t.find("CONSULTA MEDICA 0301010072 10,00 5,00"), std::string::npos) << t;
  c_->Change("cbOrdem", "Descrição do Procedimento");
  ASSERT_TRUE(c_->WaitIdle());
  t = test::Espacos(Imprime());
  // Sorted by description, the procedures of a group need not follow one another, and the group
  // header is dropped.
  EXPECT_EQ(t.find("Grupo:"), std::string::npos) << "ordered by description\n" << t;
  Fecha("edClinica");

  Abre("TfrmRel_Comp_Procedimentos_OPM", "cdProced");
  t = test::Espacos(Imprime());
  EXPECT_NE(t.find("0301010072 CONSULTA MEDICA Valor SH 10,00 Valor SP 5,00"), std::string::npos) << t;
  // TIPO '1' of POPM prints as Comp. and '2' as Excl.; the number at the end is the QTD of the
  // pair.
  EXPECT_NE(t.find("0702010010 PROTESE COMPATIVEL Tipo: Comp. Qtd.Permitido 1"), std::string::npos) << t;
  EXPECT_NE(t.find("0702010029 PROTESE EXCLUDENTE Tipo: Excl. Qtd.Permitido 2"), std::string::npos) << t;
  Fecha("cdProced");
}

}  // namespace
}  // namespace orv
