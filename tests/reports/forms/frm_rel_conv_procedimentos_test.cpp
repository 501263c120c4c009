// The insurer procedures summary over the session protocol on a fresh database: the working unit's
// launches with a procedure of one competence, grouped by insurer and procedure with sums that add the
// printed lines, and its filters with the filter line.
#include <gtest/gtest.h>

#include <regex>

#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Unit 1, 03/2025. Insurer 97 ("CONVENIO PROCEDIMENTOS"): sheet account 9701 with a consultation 80,005 by
// "DRA PROC" and, with expense type 0, a dressing 12,00; admission account 9702 with two consultations
// of 80,00 and a drug with a procedure (type 2) 3,00 and one without procedure 99,00. Insurer 98 has
// the same name: its account 9703 has a consultation 70,00. Account 9704 of 04/2025.
const char* const kFixtureFrmRelConvProcedimentosTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (97, 'CONVENIO PROCEDIMENTOS')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (98, 'CONVENIO PROCEDIMENTOS')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M971', 'DRA PROC')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (9801, '10101012', 'CONSULTA PROC')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (9802, '20202020', 'CURATIVO PROC')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (9803, '90909090', 'MEDICAMENTO COM PROC')",
    "INSERT INTO CADEST (CADPRO, DISC1) VALUES ('00000009701', 'SEM PROCEDIMENTO')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO) VALUES (9700, 1, 9700)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NFICHA) VALUES (9701, 1, 97, '03/2025', 7)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, ID_INTERNACAO) VALUES (9702, 1, 97, "
    "'03/2025', 9700)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NSADT) VALUES (9703, 1, 98, '03/2025', 8)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO) VALUES (9704, 1, 97, '04/2025')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (9701, 10001, 9801, 'M971', 1, 80.005, 80.005, '2025-03-02')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
    "DATA) "
    "VALUES (9701, 10002, 9802, 0, 1, 12, 12, '2025-03-02')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (9702, 10001, 9801, 1, 80, 80, '2025-03-03')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (9702, 10002, 9801, 1, 80, 80, '2025-03-04')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
    "DATA) "
    "VALUES (9702, 20001, 9803, 2, 1, 3, 3, '2025-03-04')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (9702, 20002, '00000009701', 2, 1, 99, 99, '2025-03-04')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (9703, 10001, 9801, 1, 70, 70, '2025-03-05')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (9704, 10001, 9801, 1, 500, 500, '2025-04-05')",
};

// Shares the databases of the fixture and wraps one print of the summary in Resumo, so that a test
// states just the filters it varies.
class FormRelConvProcedimentos : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelConvProcedimentosTest); }
  // Prints competence 03/2025 with the given filters. An empty insurer and index 0 in either combo
  // leave that filter open. The insurer and both combos are set on each call, so a filter of the
  // previous call does not linger while the form stays open.
  std::string Resumo(const std::string& convenio, int atendimento, int despesa) {
    c_->Change("edApresentacao", "03/2025");
    c_->Change("edConvenio", convenio);
    c_->Send(c_->Id("edConvenio"), "exit");
    // The result is not asserted because the fatal assertions of googletest need a function that
    // returns void, and this one returns the text.
    c_->WaitIdle();
    c_->Run([&] {
      // Both combos are set by position: index 1 here is CONSULTA, and in cbDespesa 1 is
      // PROCEDIMENTOS while 3 lists the launch of expense type 2. The index is thus not the type
      // code.
      aberto_->Combo("cbTipoConta")->SetItemIndex(atendimento);
      aberto_->Combo("cbDespesa")->SetItemIndex(despesa);
    });
    return test::Espacos(Imprime());
  }
};

TEST_F(FormRelConvProcedimentos, GroupsByInsurerAndProcedureAddThePrintedLines) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Procedimentos", "edApresentacao");
  const std::string t = Resumo("", 0, 0);
  // An empty text means that the print was refused, so the failure shows the form's last message.
  ASSERT_FALSE(t.empty()) << Ultima();
  EXPECT_NE(t.find("Resumo de Procedimentos Realizados - Apresentação: 03/2025 - Analítico"), std::string::npos) << t;
  for (const char* s : {"97 CONVENIO PROCEDIMENTOS 5 255,01", "10101012 CONSULTA PROC 3 240,01",
                        "02/03/2025 9701 C DRA PROC 80,01 1 80,01", "03/03/2025 9702 I 80,00 1 80,00",
                        "20202020 CURATIVO PROC 1 12,00", "90909090 MEDICAMENTO COM PROC 1 3,00",
                        "98 CONVENIO PROCEDIMENTOS 1 70,00", "05/03/2025 9703 S 70,00 1 70,00", "Total Geral: 6 325,01"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  // The launch of 99,00 belongs to a listed account but has a CADPRO and no ID_PROCED.
  EXPECT_EQ(t.find("99,00"), std::string::npos) << "a launch without procedure";
  EXPECT_EQ(t.find("500,00"), std::string::npos) << "another competence";
  // The pattern takes the last amount of lines that begin with a date. The insurer and procedure
  // headers begin with a code, so their sums are not added a second time.
  EXPECT_EQ(test::SomaColuna(t, R"(^\d\d/\d\d/\d{4} .* (\d[\d.]*,\d\d)$)"), "325,01") << "the lines add up";
}

TEST_F(FormRelConvProcedimentos, FiltersAndTheFilterLine) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Procedimentos", "edApresentacao");
  // Insurer 97 has a sheet account, 9701, and an admission account, 9702; the attendance filter
  // keeps the first. Both filters must show in the filter line, the insurer with code and name.
  std::string t = Resumo("97", 1, 0);
  EXPECT_NE(t.find("Convênio: 97-CONVENIO PROCEDIMENTOS | Atendimento: CONSULTA"), std::string::npos) << t;
  EXPECT_NE(t.find("9701 C DRA PROC"), std::string::npos) << t;
  EXPECT_EQ(t.find("9702"), std::string::npos) << t;
  t = Resumo("", 0, 1);
  EXPECT_NE(t.find("Despesa: PROCEDIMENTOS"), std::string::npos) << t;
  // The dressing has expense type 0 and the consultations have none, yet the dressing counts as a
  // procedure. The drug, with type 2, is left out.
  EXPECT_NE(t.find("CURATIVO PROC"), std::string::npos) << "type 0 is a procedure\n" << t;
  EXPECT_EQ(t.find("MEDICAMENTO COM PROC"), std::string::npos) << t;
  t = Resumo("", 0, 3);
  EXPECT_NE(t.find("90909090 MEDICAMENTO COM PROC 1 3,00"), std::string::npos) << t;
  // This launch also has type 2, so the expense filter would accept it; the lack of a procedure
  // keeps it out.
  EXPECT_EQ(t.find("99,00"), std::string::npos) << "a drug without procedure is never listed";
  // A month without its leading zero and with a two-digit year is refused before any search. The
  // next value, 01/2020, is well formed but has no accounts, so it gets the other message.
  c_->Change("edApresentacao", "3/25");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe o Mês do fechamento!");
  c_->Change("edApresentacao", "01/2020");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nada a imprimir!");
}

}  // namespace
}  // namespace orv
