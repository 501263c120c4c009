// The insurer conference summary over the session protocol on a fresh database: a page per account of
// the working unit, the professionals' procedures with the code the insurer knows them by, the supplies
// grouped ("Agrupar") or line by line ("Detalhar"), and the account's total (an unsent account's from its
// launches).
#include <gtest/gtest.h>

#include <regex>

#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Insurer 95 (hospital code "H95"), unit 1, 03/2025. Account 9501 (unsent, stale stored total 999,99): a procedure by
// the credentialed "M951" 100,00, the same procedure by "M952" without credential 50,00, one by "M952"
// as assistant (degree 01) 20,00; five drug launches of 1,10 and a material 3,00. Account 9502 of
// 04/2025 with a daily rate.
const char* const kFixtureFrmRelResumoConferenciaTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_HOSP_CONVENIO) VALUES (95, 'CONVENIO CONFERENCIA', 'H95')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CONV_CARTEIRA) VALUES (9510, 'CARLA PACIENTE', 'CART-9510')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M951', 'DR CREDENCIADO')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M952', 'DR SEM CREDENCIAL')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M951', 95, 'S')",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('01', 'PRIMEIRO "
    "AUXILIAR')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (9601, '31005012', 'APENDICECTOMIA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (9602, '60000775', 'DIARIA CONFERENCIA')",
    "INSERT INTO CADEST (CADPRO, DISC1) VALUES ('00000009601', 'DIPIRONA GOTAS')",
    "INSERT INTO CADEST (CADPRO, DISC1) VALUES ('00000009602', 'GAZE ESTERIL')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, NFICHA, CD_CID1, "
    "TOTAL_GERAL) "
    "VALUES (9501, 1, 9510, 95, '2025-03-12', '03/2025', 3, 'K35', 999.99)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, TOTAL_GERAL) "
    "VALUES (9502, 1, 9510, 95, '2025-04-12', '04/2025', 5)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (9501, 10001, "
    "9601, 'M951', 1, 100)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (9501, 10002, "
    "9601, 'M952', 1, 50)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, QTD_REAL, VALOR_TOTAL) "
    "VALUES (9501, 10003, 9601, 'M952', '01', 1, 20)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9501, "
    "20001, '00000009601', 2, 1, 1.10)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9501, "
    "20002, '00000009601', 2, 1, 1.10)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9501, "
    "20003, '00000009601', 2, 1, 1.10)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9501, "
    "20004, '00000009601', 2, 1, 1.10)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9501, "
    "20005, '00000009601', 2, 1, 1.10)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9501, "
    "20006, '00000009602', 3, 2, 3)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9502, "
    "20001, 9602, 5, 1, 5)",
};

// Adds to the base class a helper that sets the filters used here and prints, so that a test can
// ask for several summaries from one open window.
class FormRelConferencia : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelResumoConferenciaTest); }
  // Sets the filters on the open window and returns the printed text with its spacing normalised.
  // Abre has to come first, since aberto_ is the window it opened. The result is empty when the
  // form refuses to print.
  std::string Resumo(const std::string& mes, int insumos, const std::string& conta = "") {
    c_->Change("edMes", mes);
    // Written even when empty, so an account number from an earlier call does not narrow this one.
    c_->Change("edConta", conta);
    // The choice is set by position, inside the session that owns the control: 0 groups the
    // supplies and 1 details them. Reordering the items of the combo would change what these tests
    // print.
    c_->Run([&] { aberto_->Combo("cbInsumos")->SetItemIndex(insumos); });
    return test::Espacos(Imprime());
  }
};

// One window serves the three prints, so each call of Resumo has to overwrite the filters of the
// one before.
TEST_F(FormRelConferencia, ProceduresByTheInsurersCodeAndSuppliesGroupedOrDetailed) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Resumo_Conferencia", "edMes");
  const std::string t = Resumo("03/2025", 0);
  // A refused print gives no text, and the last message shown then explains the failure.
  ASSERT_FALSE(t.empty()) << Ultima();
  // M951 has a row in MEDICO_CONVENIO and appears under his own code; M952 has none, so his lines
  // carry the hospital's code H95. The assistant's line shows the degree in place of the
  // procedure's description. Five launches of 1,10 group into quantity 5,00 and 5,50. The total is
  // 100,00 + 50,00 + 20,00 + 5,50 + 3,00 = 178,50, not the stored 999,99.
  for (const char* s : {"RESUMO DE CONFERÊNCIA - CONTA: 9501", "Prestador: H95", "Convênio: CONVENIO CONFERENCIA",
                        "Paciente: CARLA PACIENTE", "Carteira: CART-9510", "Tipo de Conta: FA", "CID Principal: K35",
                        "M951 APENDICECTOMIA 31005012 1,00 100,00", "H95 APENDICECTOMIA 31005012 1,00 50,00",
                        "H95 PRIMEIRO AUXILIAR 31005012 1,00 20,00", "H95 MEDICAMENTO 112 5,00 5,50",
                        "H95 MATERIAL 111 2,00 3,00", "Total: 178,50"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  EXPECT_EQ(t.find("9502"), std::string::npos) << "another competence";
  // "Detalhar": each drug on its line with its stock description.
  const std::string d = Resumo("03/2025", 1);
  size_t linhas = 0;
  // Counts the occurrences one by one: find moves at to the next match and the increment steps
  // past its first character, so the same match is not found again. The loop ends before
  // incrementing npos.
  for (size_t at = 0; (at = d.find("H95 DIPIRONA GOTAS 112 1,00 1,10", at)) != std::string::npos; ++at) ++linhas;
  // The five launches are identical in text, so finding one of them would not show that they
  // stayed apart; the count does.
  EXPECT_EQ(linhas, 5u) << d;
  // A launch is one line whatever its quantity: the gauze has 2 units in a single launch, so 2,00
  // and its whole amount 3,00 stay together.
  EXPECT_NE(d.find("H95 GAZE ESTERIL 111 2,00 3,00"), std::string::npos) << d;
  // No competence of 7 characters: every competence of the unit.
  const std::string todas = Resumo("", 0);
  EXPECT_NE(todas.find("CONTA: 9501"), std::string::npos);
  EXPECT_NE(todas.find("CONTA: 9502"), std::string::npos) << todas;
  // The daily rate is a launch with a procedure and not a stock item. Even with grouping chosen it
  // keeps the procedure's own description and code, where the drugs and the material show a group
  // name.
  EXPECT_NE(todas.find("H95 DIARIA CONFERENCIA 60000775 1,00 5,00"), std::string::npos) << todas;
}

// Needs no PDF tool, because each print attempted here is refused. The number is checked twice, on
// leaving the box and again on printing.
TEST_F(FormRelConferencia, TheAccountEditShowsItsPatientAndRefusesAText) {
  Abre("TfrmRel_Conv_Resumo_Conferencia", "edMes");
  // Types a number and leaves the box; the patient's name is looked up on the exit event, so
  // changing the text alone would not be enough. A failed assertion inside ends this lambda and
  // not the test.
  auto sai = [&](const std::string& texto) {
    c_->Change("edConta", texto);
    c_->Send(c_->Id("edConta"), "exit");
    ASSERT_TRUE(c_->WaitIdle());
  };
  sai("9501");
  EXPECT_EQ(c_->Text("deConta"), "CARLA PACIENTE");
  // Follows a number that was found, so that there is a name on the screen to clear.
  sai("77777");
  EXPECT_EQ(c_->Text("deConta"), "") << "not found: cleared";
  // Brings the name back, so the next check also proves a clearing and not a label that was
  // already empty.
  sai("9501");
  sai("95x");
  EXPECT_EQ(Ultima(), "Número da conta inválido! Verifique...");
  EXPECT_EQ(c_->Text("deConta"), "");
  // The invalid text is still in the box: leaving it gave the message but did not correct the
  // value, so printing has to refuse it as well.
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Número da conta inválido! Verifique...");
  // A well-formed number of no account passes the format check and is refused later, when the
  // search comes back empty, hence the different message.
  c_->Change("edConta", "77777");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nenhuma Conta foi encontrada para estes parâmetros de impressão!");
}

}  // namespace
}  // namespace orv
