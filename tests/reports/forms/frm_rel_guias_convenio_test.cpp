// The four paper guides over the session protocol on a fresh database: one guide per account (per
// account, professional and degree for the fee guide), the per-guide lines with their continuation, the
// team's sequence references and the boxes that total the account.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"
#include "tests/support/linhas_banco.h"

namespace orv {
namespace {

// Insurer 80. Account 8001 (03/2025, sent in lot 7): 107 procedure lines "PROC 001" to "PROC 107" of 1,00
// each by a professional not fee-credentialed, the team member of line 7's procedure; stored totals:
// procedures 1000,50, fees 200,25, daily rates 10,00, general 1210,75. Account 8002 (03/2025): the
// credentialed professional's fee launches 110,0055 and 45,00 of degree 00 and 20,00 without degree; a
// drug with its manufacturer and a daily rate. Account 8003 (03/2025, unsent), an order: 150,00 by a
// professional of flag 'N' and 50,00 by one without a row, and a drug switched to 0,00; its stored totals
// are stale (fees 150,00, procedures 50,00, drugs 10,00, general 210,00). Accounts 8001, 8002 and 8006 are
// admissions: the hospitalisation summary and the fees guides are theirs, the SP/SADT guide the others';
// 8005 is 8002's launches on an order, 8006 8003's on an admission.
const char* const kFixtureFrmRelGuiasConvenioTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS) VALUES (80, 'CONVENIO GUIAS', '123456')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO) VALUES (8100, 'BRUNO PACIENTE', '800000000000001')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR) VALUES ('M801', 'DR EQUIPE', '80180180180', "
    "'CRM', '8001')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR) VALUES ('M802', 'DRA HONORARIO', '80280280280', "
    "'CRM', '8002')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M802', 80, 'S')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (8201, '31009999', 'CIRURGIA HONORARIO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (8202, '60000775', 'DIARIA DE ENFERMARIA')",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1, CD_CADEST_TUSS) VALUES ('00000000801', 'CEFALEXINA', 'CP', '90008010')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, CD_GUIA_SOLICITACAO, "
    "TOTAL_PROCEDIMENTO, TOTAL_HONORARIO, TOTAL_DIARIA, TOTAL_GERAL) "
    "VALUES (8001, 1, 8100, 80, '2025-03-20', '03/2025', 'G8001', 1000.50, 200.25, 10, 1210.75)",
    "UPDATE CONTAS SET LOTE_ENVIO_TISS = 7 WHERE CD_CONTA = 8001",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA) VALUES (8001, 1, 8001, "
    "8100, '2025-03-18')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA) VALUES (8002, 1, 8002, "
    "8100, '2025-03-19')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA) VALUES (8006, 1, 8006, "
    "8100, '2025-03-20')",
    "UPDATE CONTAS SET ID_INTERNACAO = 8001 WHERE CD_CONTA = 8001",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M803', 'DR BANDEIRA N', '80380380380')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M803', 80, 'N')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (8203, '40301010', 'EXAME BANDEIRA N')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (8204, '40302016', 'EXAME SEM LINHA')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, TOTAL_PROCEDIMENTO, "
    "TOTAL_HONORARIO, TOTAL_MEDICAMENTO, TOTAL_GERAL) VALUES (8003, 1, 8100, 80, '2025-03-22', '03/2025', 50, 150, 10, "
    "210)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (8003, 10001, 8203, 'M803', 1, 150, 150, '2025-03-22')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (8003, 10002, 8204, 'M801', 1, 50, 50, '2025-03-22')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (8003, 20001, '00000000801', 2, 4, 0, 0, '2025-03-22')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, TOTAL_MEDICAMENTO, "
    "TOTAL_DIARIA, TOTAL_HONORARIO, TOTAL_GERAL) VALUES (8002, 1, 8100, 80, '2025-03-21', '03/2025', 2.68, 150, "
    "175.01, 327.69)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, QTD_REAL, VALOR_UNIT, "
    "VALOR_TOTAL, DATA) VALUES (8002, 10001, 8201, 'M802', '00', 1, 110.0055, 110.0055, '2025-03-21')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, QTD_REAL, VALOR_UNIT, "
    "VALOR_TOTAL, DATA) VALUES (8002, 10002, 8201, 'M802', '00', 1, 45, 45, '2025-03-21')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (8002, 10003, 8201, 'M802', 1, 20, 20, '2025-03-21')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA, "
    "FABRICANTE, FLG_MEDMAT_UTILIZACAO) VALUES (8002, 20001, '00000000801', 2, 5, 0.535, 2.675, '2025-03-21', 'LAB "
    "SUL', 'CC')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
    "DATA) "
    "VALUES (8002, 20002, 8202, 5, 1, 150, 150, '2025-03-21')",
    "UPDATE CONTAS SET ID_INTERNACAO = 8002 WHERE CD_CONTA = 8002",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, TOTAL_MEDICAMENTO, "
    "TOTAL_DIARIA, TOTAL_HONORARIO, TOTAL_GERAL) VALUES (8005, 1, 8100, 80, '2025-03-21', '03/2025', 2.68, 150, "
    "175.01, 327.69)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, CD_TIPO_DESPESA, ID_PROCED, CADPRO, QTD_REAL, VALOR_UNIT, "
    "VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO, FLG_MEDMAT_UTILIZACAO, FABRICANTE) SELECT 8005, CD_ITEM, DATA, "
    "CD_TIPO_DESPESA, ID_PROCED, CADPRO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO, "
    "FLG_MEDMAT_UTILIZACAO, FABRICANTE FROM CONTAS_LANCTOS WHERE CD_CONTA = 8002",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, ID_INTERNACAO, "
    "TOTAL_PROCEDIMENTO, TOTAL_HONORARIO, TOTAL_MEDICAMENTO, TOTAL_GERAL) VALUES (8006, 1, 8100, 80, '2025-03-22', "
    "'03/2025', 8006, 50, 150, 10, 210)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, CD_TIPO_DESPESA, ID_PROCED, CADPRO, QTD_REAL, VALOR_UNIT, "
    "VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO, FLG_MEDMAT_UTILIZACAO, FABRICANTE) SELECT 8006, CD_ITEM, DATA, "
    "CD_TIPO_DESPESA, ID_PROCED, CADPRO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO, "
    "FLG_MEDMAT_UTILIZACAO, FABRICANTE FROM CONTAS_LANCTOS WHERE CD_CONTA = 8003",
    // The working unit and the institution carry different identities, so a box shows whose it prints.
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF, CEP) VALUES ('3550308', 'SAO PAULO', 'SP', '01000-000')",
    "UPDATE CADUNI SET CNES = 2345678, CGC = '12.345.678/0001-90', CD_MUNICIPIO = '3550308' WHERE CD_UNIDADE = 1",
    "UPDATE DADOSMUNICIPIOS SET CGC = '98.765.432/0001-10'",
};

size_t Vezes(const std::string& texto, const std::string& trecho) {
  size_t n = 0;
  for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

std::string Tres(int i) {
  std::string s = std::to_string(i);
  return std::string(3 - s.size(), '0') + s;
}

class FormRelGuias : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() {
    CriaBancos(kFixtureFrmRelGuiasConvenioTest);
    auto att = main_->Open();
    auto tx = att->Start();
    for (int i = 1; i <= 107; ++i) {
      att->Execute(*tx, "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (" + std::to_string(83000 + i) +
                            ", '40" + Tres(i) + "000', 'PROC " + Tres(i) + "')");
      att->Execute(*tx, "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, CD_GRAU_PARTICIPACAO, "
                        "QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) VALUES (8001, " + std::to_string(10000 + i) + ", " +
                            std::to_string(83000 + i) + ", 'M801', " + (i == 7 ? "'01'" : "NULL") +
                            ", 1, 1, 1, '2025-03-20')");
    }
    tx->Commit();
  }
  std::string Guia(const char* classe, const std::string& de, const std::string& ate) {
    Abre(classe, "edContaDe");
    c_->Change("edContaDe", de);
    c_->Change("edContaAte", ate);
    return test::Espacos(Imprime());
  }
};

TEST_F(FormRelGuias, HospitalisationSummaryListsEveryLineOverTheGuideAndItsContinuation) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const std::string t = Guia("TfrmRel_Conv_Guia_Resumo_Internacao", "8001", "8001");
  ASSERT_FALSE(t.empty()) << Ultima();
  const size_t continuacao = t.find("GUIA DE RESUMO DE INTERNAÇÃO (Continuação)");
  ASSERT_NE(continuacao, std::string::npos) << t;
  const std::string guia = t.substr(0, continuacao), resto = t.substr(continuacao);
  for (int i = 1; i <= 107; ++i) {
    const std::string linha = "PROC " + Tres(i);
    EXPECT_EQ(guia.find(linha) != std::string::npos, i <= 5) << linha;
    EXPECT_EQ(resto.find(linha) != std::string::npos, i > 5) << linha;
  }
  // Sent with stored totals of 1.210,75, it prints the totals of its launches: 107 procedure lines of 1,00
  // (boxes 74 to 80).
  EXPECT_TRUE(std::regex_search(guia, std::regex(R"(107,00 0,00 0,00 0,00 0,00 0,00 107,00)"))) << guia;
  EXPECT_NE(guia.find("GUIA DE RESUMO DE INTERNAÇÃO"), std::string::npos);
  // The team member's procedure is line 7: printed in the continuation.
  EXPECT_TRUE(std::regex_search(guia, std::regex(R"(\b7 01 80180180180 DR EQUIPE)"))) << guia;
  EXPECT_EQ(test::SomaColuna(resto, R"(PROC \d{3} 1 1,00 (\d+,\d\d)$)"), "102,00") << resto;
}

// With only the competence filled, the summaries are the admissions' (8001, 8002, 8006, not the orders
// 8003 and 8005), and only 8001's 107 lines take a continuation page.
TEST_F(FormRelGuias, HospitalisationSummariesAreForAdmissionsWithAContinuationOnlyWhenLinesOverflow) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Guia_Resumo_Internacao", "edContaDe");
  c_->Change("edMes", "03/2025");
  const std::string t = test::Espacos(Imprime());
  ASSERT_FALSE(t.empty()) << Ultima();
  for (const char* conta : {"8001", "8002", "8006"})
    EXPECT_NE(t.find(std::string("2- Nº ") + conta), std::string::npos) << conta << "\n" << t;
  for (const char* conta : {"8003", "8005"})
    EXPECT_EQ(t.find(std::string("2- Nº ") + conta), std::string::npos) << conta << "\n" << t;
  EXPECT_EQ(Vezes(t, "GUIA DE RESUMO DE INTERNAÇÃO (Continuação)"), 1u) << t;
  // Account 8002: its fee launches are the fee guide's, its box 74 the procedures it lists (none); box 80
  // leaves the fees out (the empty material and gas totals print blank).
  EXPECT_TRUE(std::regex_search(t, std::regex(R"(\n0,00 150,00 0,00 2,68 152,68\n)"))) << "boxes 74-80\n" << t;
}

TEST_F(FormRelGuias, OneFeeGuidePerAccountProfessionalAndDegree) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const std::string t = Guia("TfrmRel_Conv_Guia_Honorario_Individual", "8002", "8002");
  ASSERT_FALSE(t.empty()) << Ultima();
  const std::vector<std::string> paginas = test::Paginas(t);
  ASSERT_EQ(paginas.size(), 2u) << "degree 00 and no degree\n" << t;
  const std::string& com_grau = paginas[0].find(" 00 DRA HONORARIO") != std::string::npos ? paginas[0] : paginas[1];
  const std::string& sem_grau = &com_grau == &paginas[0] ? paginas[1] : paginas[0];
  EXPECT_TRUE(std::regex_search(com_grau, std::regex(R"(1- 21/03/2025 .*110,01 110,01)"))) << com_grau;
  EXPECT_TRUE(std::regex_search(com_grau, std::regex(R"(2- 21/03/2025 .*45,00 45,00)"))) << com_grau;
  EXPECT_EQ(com_grau.find("20,00"), std::string::npos) << com_grau;
  EXPECT_NE(com_grau.find("155,01"), std::string::npos) << "box 35\n" << com_grau;
  EXPECT_NE(com_grau.find("21/03/2025"), std::string::npos) << "box 4: the account's date";
  EXPECT_TRUE(std::regex_search(sem_grau, std::regex(R"(1- 21/03/2025 .*20,00 20,00)"))) << sem_grau;
  EXPECT_EQ(sem_grau.find("110,01"), std::string::npos) << sem_grau;
}

TEST_F(FormRelGuias, OtherExpensesDescribesEachLineAndTotalsTheAccount) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const std::string t = Guia("TfrmRel_Conv_Guia_Outras_Despesas", "8002", "");
  ASSERT_FALSE(t.empty()) << Ultima();
  EXPECT_NE(t.find("GUIA DE OUTRAS DESPESAS"), std::string::npos) << t;
  EXPECT_NE(t.find("CEFALEXINA - CC - LAB SUL"), std::string::npos) << t;
  EXPECT_NE(t.find("DIARIA DE ENFERMARIA"), std::string::npos) << "no product: the procedure's description\n" << t;
  EXPECT_TRUE(std::regex_search(t, std::regex(R"(1 2 21/03/2025 .*90008010 5 .*0,535 2,68)"))) << t;
  EXPECT_NE(t.find("HOSPITAL MUNICIPAL SÃO JOSÉ DE SANTA AURORA"), std::string::npos) << "the working unit\n" << t;
  EXPECT_NE(t.find("152,68"), std::string::npos) << "box 23: the six totals\n" << t;
}

TEST_F(FormRelGuias, ServiceGuideTotalsItsBoxesAndMissingAccountsSayNothingToPrint) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const std::string t = Guia("TfrmGuia_Servico_Profissional", "8005", "8005");
  ASSERT_FALSE(t.empty()) << Ultima();
  EXPECT_NE(t.find("GUIA DE SERVIÇO PROFISSIONAL / SERVIÇO AUXILIAR DE DIAGNÓSTICO E TERAPIA - SP/SADT"), std::string::npos);
  // The fee launches are lines of the guide and of box 65: 175,01; box 71 adds the drug and the daily rate
  // (the empty material and gas totals print blank).
  EXPECT_TRUE(std::regex_search(t, std::regex(R"(CIRURGIA HONORARIO 1 .*175,01)"))) << t;
  EXPECT_TRUE(std::regex_search(t, std::regex(R"(175,01 0,00 2,68 150,00 327,69)"))) << "boxes 65-71\n" << t;
  c_->Change("edContaDe", "9000");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Não há dados para impressão!");
}

// An account's guides print the totals its launches give today, and leave CONTAS as it is; once the
// account is sent they still do, as the TISS run bills a sent lot generated again, and its stored totals
// stay what it was sent with.
TEST_F(FormRelGuias, AnAccountsGuidesPrintTheTotalsOfItsLaunchesSentOrNot) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    const char* classe;
    const char* conta;   // 8003 an order, 8006 the same launches on an admission
    const char* caixas;  // the total boxes
  } const casos[] = {
      // Boxes 65 to 71: the 'N' line and the line without a row are procedures, the drug is 0,00.
      {"TfrmGuia_Servico_Profissional", "8003", R"(200,00 0,00 0,00 0,00 0,00 0,00 200,00)"},
      // Boxes 74 to 80.
      {"TfrmRel_Conv_Guia_Resumo_Internacao", "8006", R"(200,00 0,00 0,00 0,00 0,00 0,00 200,00)"},
      // Boxes 17 to 23.
      {"TfrmRel_Conv_Guia_Outras_Despesas", "8003", R"(0,00 0,00 0,00 0,00 0,00 0,00 0,00)"},
  };
  const auto guia = [&](const Caso& c) {
    const std::string t = Guia(c.classe, c.conta, c.conta);
    c_->Click("btnCancelar");
    c_->WaitFor([&] { return !c_->Has("btnCancelar"); });
    return t;
  };
  const auto guardados = [&] {
    return test::LinhasDe(*main_, "SELECT TOTAL_PROCEDIMENTO, TOTAL_HONORARIO, TOTAL_MEDICAMENTO, TOTAL_GERAL "
                                  "FROM CONTAS WHERE CD_CONTA IN (8003, 8006) ORDER BY CD_CONTA");
  };
  const std::vector<std::string> antes = {"50.00|150.00|10.00|210.00", "50.00|150.00|10.00|210.00"};
  auto att = main_->Open();
  for (const char* lote : {"NULL", "8"}) {
    SCOPED_TRACE(std::string("LOTE_ENVIO_TISS ") + lote);
    {
      auto tx = att->Start();
      att->Execute(*tx, std::string("UPDATE CONTAS SET LOTE_ENVIO_TISS = ") + lote + " WHERE CD_CONTA IN (8003, 8006)");
      tx->Commit();
    }
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.classe);
      const std::string t = guia(c);
      ASSERT_FALSE(t.empty()) << Ultima();
      EXPECT_TRUE(std::regex_search(t, std::regex(c.caixas))) << t;
      if (std::string(c.classe) == "TfrmGuia_Servico_Profissional") {
        EXPECT_TRUE(std::regex_search(t, std::regex(R"(EXAME BANDEIRA N 1 .*150,00)"))) << t;
        EXPECT_TRUE(std::regex_search(t, std::regex(R"(EXAME SEM LINHA 1 .*50,00)"))) << t;
      }
    }
    EXPECT_EQ(guardados(), antes) << "a printout writes nothing";
  }
  auto tx = att->Start();
  att->Execute(*tx, "UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL WHERE CD_CONTA IN (8003, 8006)");
  tx->Commit();
}

// Every contracted-party box names the account's unit (here the working one): its CNPJ, legal name and
// CNES, and on the hospitalisation summary its address and IBGE code; the institution's CNPJ is printed by
// none.
TEST_F(FormRelGuias, ContractedPartyBoxesNameTheAccountsUnit) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    const char* classe;
    const char* conta;
    size_t vezes;  // the party's boxes over the account's guides
  } const casos[] = {
      {"TfrmRel_Conv_Guia_Resumo_Internacao", "8002", 1},
      {"TfrmGuia_Servico_Profissional", "8005", 1},
      {"TfrmRel_Conv_Guia_Honorario_Individual", "8002", 4},  // two guides, two parties each
      {"TfrmRel_Conv_Guia_Outras_Despesas", "8002", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.classe);
    const std::string t = Guia(c.classe, c.conta, c.conta);
    ASSERT_FALSE(t.empty()) << Ultima();
    EXPECT_EQ(t.find("98.765.432/0001-10"), std::string::npos) << t;
    for (const char* valor : {"12.345.678/0001-90", "2345678", "HOSPITAL MUNICIPAL SÃO JOSÉ DE SANTA AURORA"})
      EXPECT_EQ(Vezes(t, valor), c.vezes) << valor << "\n" << t;
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnCancelar"); }));
  }
  const std::string resumo = Guia("TfrmRel_Conv_Guia_Resumo_Internacao", "8002", "");
  EXPECT_TRUE(std::regex_search(resumo, std::regex(R"(RUA DAS ACÁCIAS, 250 - CENTRO SAO PAULO SP 3550308 39990-010)")))
      << "boxes 17-19 to 23\n" << resumo;
}

}  // namespace
}  // namespace orv
