// The insurer closing report over the session protocol on a fresh database: the sums by kind of
// professional from one table of conditions (the institution's launches, outside professionals with and
// without credential, launches without professional), each launch counted once at cents, the insurer
// groups and grand totals adding the printed lines, titles and orders.
#include <gtest/gtest.h>

#include <regex>

#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Unit 1 (CNES 9990011), 03/2025. Insurer 90, account 9001: a procedure by the professional whose CPF is
// the unit's CNES 100,00; by a credentialed outside professional 110,0055; by one not credentialed 72,00;
// without professional 10,005; by a professional without CPF 33,33; a drug 2,675; a daily rate 150,00; a
// charge of 30,00 with neither procedure nor product (a row the account form never loads, which counts
// nowhere). Insurer 91, account 9002 (an admission's) of patient "ANA" with a daily rate 50,00; account 9003
// of 04/2025 and account 9004 of unit 2 count nowhere.
const char* const kFixtureFrmRelFechamentoConvenioTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO) VALUES (90, 'CONVENIO FECHAMENTO', 'CONV FECH')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO) VALUES (91, 'SEGUNDO CONVENIO', 'SEGUNDO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9100, 'ZECA PACIENTE')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9101, 'ANA PACIENTE')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M901', 'HOSPITAL PROPRIO', '9990011')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M902', 'DRA CREDENCIADA', '11122233344')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M903', 'DR NAO CREDENCIADO', '55566677788')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M904', 'DR SEM CPF')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M902', 90, 'S')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M903', 90, 'N')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO) VALUES (9500, 1, 9500)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, NFICHA) "
    "VALUES (9001, 1, 9100, 90, '2025-03-10', '03/2025', 1)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, ID_INTERNACAO) "
    "VALUES (9002, 1, 9101, 91, '2025-03-05', '03/2025', 9500)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO) "
    "VALUES (9003, 1, 9101, 90, '2025-04-05', '04/2025')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO) "
    "VALUES (9004, 2, 9101, 90, '2025-03-05', '03/2025')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (9001, 10001, 'M901', 1, "
    "100)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (9001, 10002, 'M902', 1, "
    "110.0055)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (9001, 10003, 'M903', 1, "
    "72)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, QTD_REAL, VALOR_TOTAL) VALUES (9001, 10004, 1, 10.005)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (9001, 10005, 'M904', 1, "
    "33.33)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, CADPRO, QTD_REAL, VALOR_TOTAL) VALUES (9001, "
    "20001, 2, '0000901', 5, 2.675)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, QTD_REAL, VALOR_TOTAL) VALUES (9001, "
    "20002, 5, 9901, 1, 150)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, QTD_REAL, VALOR_TOTAL) VALUES (9001, 20003, 4, 1, "
    "30)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, QTD_REAL, VALOR_TOTAL) VALUES (9002, "
    "20001, 5, 9901, 1, 50)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, QTD_REAL, VALOR_TOTAL) VALUES (9003, "
    "20001, 5, 9901, 1, 999)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_TIPO_DESPESA, ID_PROCED, QTD_REAL, VALOR_TOTAL) VALUES (9004, "
    "20001, 5, 9901, 1, 888)",
};

// Runs the report against one database filled once for the whole suite, so the tests share the
// rows. A launch added to account 9001 moves the 478,03 that three of the tests expect.
class FormRelFechamento : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelFechamentoConvenioTest); }
  // Fills the filters, prints, and returns the report's text, or an empty string when nothing was
  // printed, in which case Ultima() holds the message. Every call sets all five controls again, so
  // a later call does not inherit the insurer or order of an earlier one. The form must already
  // have been opened with Abre. An empty convenio leaves the insurer filter blank, which brings in
  // both 90 and 91.
  std::string Fechamento(int tipo, int conta = 0, int ordem = 0, const std::string& convenio = "") {
    c_->Change("edMes", "03/2025");
    c_->Change("edConvenio", convenio);
    // The combos are set by index on the open form itself, inside Run, while the two edits above
    // go through the client's Change.
    c_->Run([&] {
      aberto_->Combo("cbTipo")->SetItemIndex(tipo);
      aberto_->Combo("cbTipoConta")->SetItemIndex(conta);
      aberto_->Combo("cbOrdImp")->SetItemIndex(ordem);
    });
    return test::Espacos(Imprime());
  }
};

// Prints the same account under all six kinds, so a launch that is lost, doubled or put in the
// wrong sum changes the expected line. The 30,00 charge would show up as 508,03 instead of 478,03
// in the general kind.
TEST_F(FormRelFechamento, EachKindOfProfessionalCountsEveryLaunchOnce) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Fechamento", "edMes");
  // Columns: Proced., Diárias, Taxas, Mater., Medic., Gases, Honor., Aluguel, TOTAL; empty sums print nothing.
  struct Caso {
    int tipo;
    const char* titulo;
    // The whole line of amounts, compared exactly. Empty sums leave no mark in the text, so the
    // number of amounts varies by kind.
    const char* linha;
  };
  // Kind 0: procedures 100,00 + 10,01, fees 110,01 + 72,00 + 33,33 = 215,34. Kinds 1 and 2 keep
  // the 110,01 of procedures, split those fees into 110,01 and 105,33, and drop the daily rate and
  // the drug. In kinds 3 to 5 the launch without professional moves from procedures to fees: alone
  // it gives 10,01, with the credentialed one 120,02, with the other two 115,34. Each launch is
  // rounded before adding: 10,005 + 110,0055 rounded only at the end would give 120,01, not
  // 120,02.
  const Caso casos[] = {
      {0, "RELATÓRIO DE FECHAMENTO DE CONVÊNIO (GERAL)", "110,01 150,00 2,68 215,34 478,03"},
      {1, "RELATÓRIO DE FECHAMENTO DE CONVÊNIO (APENAS PROF. CREDENCIADOS)", "110,01 110,01 220,02"},
      {2, "RELATÓRIO DE FECHAMENTO DE CONVÊNIO (SEM PROF. CREDENCIADOS)", "110,01 105,33 215,34"},
      {3, "RELATÓRIO DE FECHAMENTO DO CONVÊNIO", "100,00 150,00 2,68 10,01 262,69"},
      {4, "RELATÓRIO DE FECHAMENTO DO CONVÊNIO", "100,00 150,00 2,68 120,02 372,70"},
      {5, "RELATÓRIO DE FECHAMENTO DO CONVÊNIO", "100,00 150,00 2,68 115,34 368,02"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.tipo);
    // Insurer 90 alone leaves 9001 as the account to print, since 9002 belongs to insurer 91.
    const std::string t = Fechamento(k.tipo, 0, 0, "90");
    ASSERT_FALSE(t.empty()) << Ultima();
    EXPECT_NE(t.find(std::string(k.titulo) + " 03/2025"), std::string::npos) << t;
    // The amounts come on the text line after the account's own, so the group captures everything
    // up to the next line break.
    const std::regex conta(R"(9001 10/03/2025 ZECA PACIENTE\n([^\n]*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(t, m, conta)) << t;
    EXPECT_EQ(m[1].str(), k.linha) << t;
    // Accounts 9003 and 9004 are also of insurer 90, so the insurer filter cannot be what hides
    // them: only the month excludes the first and only the unit the second.
    EXPECT_EQ(t.find("9003"), std::string::npos) << "another competence";
    EXPECT_EQ(t.find("9004"), std::string::npos) << "another unit";
  }
}

TEST_F(FormRelFechamento, InsurerGroupsAndGrandTotalsAddThePrintedLines) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Fechamento", "edMes");
  const std::string t = Fechamento(0, 0, 1);
  ASSERT_FALSE(t.empty()) << Ultima();
  EXPECT_NE(t.find("Convênio: 90 CONV FECH"), std::string::npos) << t;
  EXPECT_NE(t.find("Convênio: 91 SEGUNDO"), std::string::npos) << t;
  // Footers begin with the number of accounts and print zeros, so here the position of each sum is
  // checked too, unlike in the account lines.
  EXPECT_NE(t.find("1 110,01 150,00 0,00 0,00 2,68 0,00 215,34 0,00 478,03"), std::string::npos) << "insurer 90's footer\n" << t;
  EXPECT_NE(t.find("1 0,00 50,00 0,00 0,00 0,00 0,00 0,00 0,00 50,00"), std::string::npos) << "insurer 91's footer\n" << t;
  EXPECT_NE(t.find("T O T A I S G E R A I S"), std::string::npos) << t;
  // Both footers added: 1 + 1 accounts, daily rates 150,00 + 50,00 = 200,00, total 478,03 + 50,00
  // = 528,03.
  EXPECT_NE(t.find("2 110,01 200,00 0,00 0,00 2,68 0,00 215,34 0,00 528,03"), std::string::npos) << "grand totals\n" << t;
  // Order 1 sorts by patient, and ANA of insurer 91 would come before ZECA of insurer 90 if the
  // insurer were not the first key.
  EXPECT_LT(t.find("Convênio: 90"), t.find("Convênio: 91")) << "ordered by patient inside each insurer";
  // The pattern takes lines made up of amounts alone and captures the last one. Footers start with
  // a count that has no decimals, so they don't match and the totals are not added twice.
  EXPECT_EQ(test::SomaColuna(t, R"(^(?:[\d.]+,\d\d )+(\d[\d.]*,\d\d)$)"), "528,03") << "the lines add up";
  // The kind of account: admissions only.
  const std::string internacoes = Fechamento(0, 1);
  EXPECT_NE(internacoes.find("RELATÓRIO DE FECHAMENTO DE CONVÊNIO (GERAL) (Ref. Internações)"), std::string::npos)
      << internacoes;
  // Account 9001 has an NFICHA and no ID_INTERNACAO, so it must disappear, while 9002 carries
  // admission 9500 and stays.
  EXPECT_EQ(internacoes.find("9001"), std::string::npos) << internacoes;
  EXPECT_NE(internacoes.find("9002 05/03/2025 ANA PACIENTE"), std::string::npos) << internacoes;
}

// Each step corrects the previous field before breaking the next condition, and each expects a
// different message, so a message left from an earlier step cannot satisfy a later check.
TEST_F(FormRelFechamento, CompetenceAccountsAndEmptyResult) {
  Abre("TfrmRel_Conv_Fechamento", "edMes");
  c_->Change("edMes", "");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe o Mês do fechamento!");
  c_->Change("edMes", "03/2025");
  c_->Change("edContaDe", "9x");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Número da conta inválido! Verifique...");
  // A valid range replaces "9x", so the query does run, but the fixture's accounts start at 9001
  // and none falls between 1 and 2.
  c_->Change("edContaDe", "1");
  c_->Change("edContaAte", "2");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nenhuma Conta foi encontrada para este mês");
}

// The preview's "Exportar" as Excel: the totals are number cells of the sheet.
TEST_F(FormRelFechamento, ExcelExportHoldsTheTotalsAsNumbers) {
  if (!report::test::HaveTool("pdftotext") || !report::test::HaveTool("unzip")) GTEST_SKIP() << "tools missing";
  Abre("TfrmRel_Conv_Fechamento", "edMes");
  c_->Change("edMes", "03/2025");
  c_->Change("edConvenio", "90");
  c_->Click("btnImprimir");
  // The preview's exit button serves as the sign that the preview is open, and its absence at the
  // end as the sign that it has closed.
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSair"); }));
  c_->Send(c_->Id("btnSalvar"), "item", "1");
  // The export has to finish before the cache directory is searched for its file, which is found
  // by extension because the test does not know the name.
  ASSERT_TRUE(c_->WaitIdle());
  std::filesystem::path xlsx;
  for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
    if (e.path().extension() == ".xlsx") xlsx = e.path();
  ASSERT_FALSE(xlsx.empty());
  const std::string folha = report::test::ZipEntry(xlsx, "xl/worksheets/sheet1.xml");
  // The cell may carry a style but no type attribute, so a total written as text would not match.
  // The value uses a decimal point, not the printed comma.
  EXPECT_TRUE(std::regex_search(folha, std::regex(R"(<c r="[A-Z]+\d+"( s="\d+")?><v>478\.03</v></c>)"))) << folha;
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnSair"); }));
}

// Every kind's query prepares against the schema.
TEST(Fechamento, EveryKindsQueryPrepares) {
  test::TestDatabase banco;
  auto att = banco.Open();
  auto tx = att->Start();
  const TDefinicaoRelatorio& d = DefinicaoRelatorio("TfrmRel_Conv_Fechamento");
  // Six kinds by four kinds of account give 24 statements, each prepared but not executed, so the
  // database needs no rows.
  for (int tipo = 0; tipo < 6; ++tipo) {
    for (int conta = 0; conta < 4; ++conta) {
      const std::vector<int> unidades = {1};
      const TConsultaMontada m = MontaConsulta(
          d,
          [&](const std::string& c) {
            if (c == "cbTipo") return std::to_string(tipo);
            if (c == "cbTipoConta") return std::to_string(conta);
            if (c == "edMes") return std::string("03/2025");
            if (c == "edContaAte") return std::string("2");
            return std::string("1");
          },
          &unidades);
      ASSERT_TRUE(m.invalido.empty());
      EXPECT_EQ(m.sql.find("UNION"), std::string::npos) << "one kind read";
      EXPECT_NO_THROW(att->PrepareOnce(*tx, m.sql)) << tipo << " " << conta << "\n" << m.sql;
    }
  }
}

}  // namespace
}  // namespace orv
