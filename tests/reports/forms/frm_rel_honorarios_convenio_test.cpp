// The fee reports by professional and by procedure over the session protocol on a fresh database: the fee
// filter panel's rules (code lists trimmed, the kind of professional), the models and their sums.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tables/f_pesq_procedimento_geral.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Unit 1, 03/2025. Insurers 85 ("CONV A") and 86 ("CONV B"). "M851" has a MEDICO_CONVENIO row with 85
// (flag 'N'), "M852" none. Account 8501 (85): three launches of 0310010039 of quantity 2 by M851, 10,005
// each; one of 0411010034 by M852 20,00. Account 8502 (86): 0310010039 by M851 30,00. Account 8503 of
// 04/2025 by M851.
const char* const kFixtureFrmRelHonorariosConvenioTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO) VALUES (85, 'CONVENIO A', 'CONV A')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO) VALUES (86, 'CONVENIO B', 'CONV B')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (8510, 'PACIENTE HONORARIO')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M851', 'DR COM LINHA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M852', 'DR SEM LINHA')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M851', 85, 'N')",
    "INSERT INTO GRUPO_LANCTO (CD_GRUPO_LANCTO, DE_GRUPO_LANCTO) VALUES ('010', 'CIRURGIAS')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED, CD_GRUPO_LANCTO) VALUES (8601, '0310010039', 'PARTO "
    "NORMAL', '010')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (8602, '0411010034', 'CESARIANA')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO) VALUES (8501, 1, 8510, "
    "85, '2025-03-01', '03/2025')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO) VALUES (8502, 1, 8510, "
    "86, '2025-03-02', '03/2025')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO) VALUES (8503, 1, 8510, "
    "85, '2025-04-02', '04/2025')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (8501, 10001, "
    "8601, 'M851', 2, 10.005)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (8501, 10002, "
    "8601, 'M851', 2, 10.005)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (8501, 10003, "
    "8601, 'M851', 2, 10.005)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (8501, 10004, "
    "8602, 'M852', 1, 20)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (8502, 10001, "
    "8601, 'M851', 1, 30)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_TOTAL) VALUES (8503, 10001, "
    "8601, 'M851', 1, 500)",
    // The procedure lookup lists 8601 under a table of its own.
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('HONOR', 'TABELA DOS HONORARIOS')",
    "UPDATE PROCEDIMENTO SET CD_TABELA = 'HONOR' WHERE ID_PROCED = 8601",
};

// The suite shares one database built from the fixture rows, and these tests only read it, so a
// test that wrote rows would change the sums the others expect.
class FormRelHonorarios : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelHonorariosConvenioTest); }
  // Needs a form already opened with Abre, as it works on aberto_. Both text filters are filled on
  // every call, so leaving out codigos clears the code list of the previous print. For tipo, 0
  // keeps the professionals with a MEDICO_CONVENIO row for the account's insurer, 1 those without
  // one and 2 takes both. For modelo, 0 is the synthetic layout, 1 the analytic one and 2, on the
  // procedure form, the one by launch group.
  std::string Relatorio(int modelo, int tipo, const std::string& codigos = "") {
    c_->Change("edMes", "03/2025");
    c_->Change("edProcedimento", codigos);
    c_->Run([&] {
      aberto_->Combo("cbModelo")->SetItemIndex(modelo);
      aberto_->Combo("cbTipo")->SetItemIndex(tipo);
    });
    return test::Espacos(Imprime());
  }
};

// The same launches are printed in both models and under each filter, so the totals can be
// compared: the synthetic and the analytic print must both end in 80,03 when nothing is filtered
// out.
TEST_F(FormRelHonorarios, ByProfessionalSyntheticAndAnalytic) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Honorarios", "edMes");
  std::string t = Relatorio(0, 2);
  ASSERT_FALSE(t.empty()) << Ultima();
  // Each launch is rounded before it is added: 10,005 becomes 10,01, and three of them give 30,03,
  // where the raw sum of 30,015 could not. The quantity of 2 does not multiply the amount, since
  // VALOR_TOTAL already stands for the line. The total is 30,03 + 30,00 + 20,00 = 80,03, without
  // the 500,00 of 04/2025.
  for (const char* s : {"RESUMO DE HONORÁRIOS", "M851 DR COM LINHA CONV A 30,03", "M851 DR COM LINHA CONV B 30,00",
                        "M852 DR SEM LINHA CONV A 20,00", "TOTAL: 80,03"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  // Adds up the last amount of each professional's line as printed, so the rounded lines and the
  // printed total must agree to the cent.
  EXPECT_EQ(test::SomaColuna(t, R"(^M85\d .* (\d[\d.]*,\d\d)$)"), "80,03");
  // "Credenciados": a MEDICO_CONVENIO row, whatever its flag.
  t = Relatorio(0, 0);
  EXPECT_NE(t.find("RESUMO DE HONORÁRIOS (PROF. CREDENCIADOS)"), std::string::npos) << t;
  EXPECT_NE(t.find("M851 DR COM LINHA CONV A 30,03"), std::string::npos) << t;
  // M852 has no row with any insurer, so he drops out completely, while M851 loses only his CONV B
  // line: the test is made per professional and insurer.
  EXPECT_EQ(t.find("M852"), std::string::npos) << t;
  EXPECT_EQ(t.find("CONV B"), std::string::npos) << "no row for insurer 86\n" << t;
  // Two codes with a blank after the comma select both.
  t = Relatorio(1, 2, "0310010039, 0411010034");
  EXPECT_NE(t.find("RELATÓRIOS DE HONORÁRIOS"), std::string::npos) << t;
  EXPECT_NE(t.find("8501 PACIENTE HONORARIO 0411010034 CESARIANA 20,00"), std::string::npos) << t;
  EXPECT_NE(t.find("8501 PACIENTE HONORARIO 0310010039 PARTO NORMAL 10,01"), std::string::npos) << t;
  // Were the blank kept as part of the second code, the 20,00 of 0411010034 would be missing and
  // the total would be 60,03.
  EXPECT_NE(t.find("TOTAL: 80,03"), std::string::npos) << t;
  // A percent sign turns the code into a prefix pattern, which here leaves the single launch of
  // 0411010034.
  t = Relatorio(1, 2, "0411%");
  EXPECT_EQ(t.find("PARTO NORMAL"), std::string::npos) << t;
  EXPECT_NE(t.find("TOTAL: 20,00"), std::string::npos) << t;
  // Prints directly and not through Relatorio, which would fill the competence in again.
  c_->Change("edMes", "");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe o Mês do fechamento!");
}

// The count column is the number of launch rows, not the sum of QTD_REAL: M851's three launches of
// quantity 2 count 3 and not 6. The insurer's total then counts 3 + 1 = 4 rows and adds 30,03 +
// 20,00 = 50,03.
TEST_F(FormRelHonorarios, ByProcedureCountsTheLaunchRowsAndGroupsByLaunchGroup) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Honorarios_Proced", "edMes");
  std::string t = Relatorio(0, 2);
  ASSERT_FALSE(t.empty()) << Ultima();
  for (const char* s : {"Resumo de Honorários por Procedimento", "CONV A", "0310010039 PARTO NORMAL",
                        "M851 DR COM LINHA 3 30,03", "Total do Procedimento 3 30,03", "Total do Convênio 4 50,03",
                        "M851 DR COM LINHA 1 30,00"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  t = Relatorio(2, 2);
  // Procedure 8602 has no CD_GRUPO_LANCTO in the fixture, and its launch is gathered under the
  // group 000 instead of being lost.
  for (const char* s : {"010 CIRURGIAS", "000 GERAL", "Total do Grupo 3 30,03", "Total do Grupo 1 20,00"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  t = Relatorio(1, 1);
  EXPECT_NE(t.find("Relatório de Honorários por Procedimento (Prof. Não Credenciados)"), std::string::npos) << t;
  EXPECT_NE(t.find("8501 PACIENTE HONORARIO DR SEM LINHA 20,00"), std::string::npos) << t;
  // M851 falls on both sides of the filter: his launch for insurer 86 is listed here as not
  // credentialed, while his three for insurer 85 are left out.
  EXPECT_NE(t.find("8502 PACIENTE HONORARIO DR COM LINHA 30,00"), std::string::npos) << "no row for insurer 86\n" << t;
  EXPECT_EQ(t.find("10,01"), std::string::npos) << "his row for insurer 85\n" << t;
}

// The layout menu: each entry picks its model and reads its data for the manager; printing afterwards
// reads the chosen model again. "Ordenar por" is for the analytic model only.
TEST_F(FormRelHonorarios, LayoutMenuPicksItsModelAndThePrintReadsAgainAfterTheManager) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Honorarios_Proced", "edMes");
  c_->Change("edMes", "03/2025");
  for (int modelo : {2, 1}) {
    c_->Send(c_->Id("btnLayout"), "item", std::to_string(modelo));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmRelatorios"); }));
    int escolhido = -1, linhas = -1;
    // The dataset has to be read while the manager is still open, because the form closes it
    // afterwards. The same step then cancels the manager, which lets the waiting form go on.
    c_->Run([&] {
      escolhido = aberto_->Combo("cbModelo")->ItemIndex();
      // A closed dataset gives -1, which cannot be mistaken for an open one with no rows.
      linhas = aberto_->cdsRel.Active() ? aberto_->cdsRel.RecordCount() : -1;
      for (web::Form* f : web::Session::Current().Forms())
        if (f->Name() == "frmRelatorios") f->SetModalResult(web::mrCancel);
    });
    EXPECT_EQ(escolhido, modelo);
    // The filter is still as the form opened it. Of the month's five launches, three are M851's
    // for insurer 85: the analytic model has a row for each, and the grouped one folds them into
    // one.
    EXPECT_EQ(linhas, modelo == 1 ? 3 : 1) << "the model's rows for the manager (credentialed)";
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmRelatorios"); }));
  }
  // Starts as true so that the check below fails unless the dataset was really seen closed.
  bool aberto = true;
  c_->Run([&] { aberto = aberto_->cdsRel.Active(); });
  EXPECT_FALSE(aberto) << "closed after the manager";
  // Asks for a model other than the last one picked in the menu, and for all professionals, so
  // rows left from the manager could not give this total.
  const std::string t = Relatorio(0, 2);
  EXPECT_NE(t.find("Total do Convênio 4 50,03"), std::string::npos) << t;
}

// The reduced codes: a search that appends the chosen key, lists, a pattern over the keys' digits, and
// anything else refused with its text.
TEST_F(FormRelHonorarios, ReducedCodesSearchListsAndPatterns) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Conv_Honorarios", "edMes");
  // Another report left its preset in the session's lookup.
  c_->Run([] {
    TfrmPesq_Procedimento_Geral& p = frmPesq_Procedimento_Geral();
    p.vTabela = "UNIFICADA";
    p.vModalidade = "A";
  });
  // A key typed beforehand shows that the search adds to the list and does not replace it.
  c_->Change("edProcedimentoR", "8602");
  c_->Click("btnBusca_edProcedimentoR");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("cmbTabela"); }));
  // The dash differs from the expected empty text, so the checks cannot pass on values that were
  // never read.
  std::string tabela = "-", modalidade = "-";
  c_->Run([&] {
    tabela = frmPesq_Procedimento_Geral().vTabela;
    modalidade = frmPesq_Procedimento_Geral().vModalidade;
  });
  EXPECT_EQ(tabela, "");
  EXPECT_EQ(modalidade, "");
  // The fixture puts only procedure 8601 under this table, so the row that btnok takes is certain.
  c_->Change("cmbTabela", "HONOR");
  c_->Click("btnPesquisa");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Prop("btnok", "disabled") != true; }));
  c_->Click("btnok");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("cmbTabela"); }));
  ASSERT_TRUE(c_->WaitIdle());
  // The chosen key goes after the typed one, joined by a comma without a blank.
  EXPECT_EQ(c_->Text("edProcedimentoR"), "8602,8601");

  c_->Change("edMes", "03/2025");
  // M852 has no MEDICO_CONVENIO row, so all professionals must be selected or 8602 would never
  // show.
  c_->Run([&] { aberto_->Combo("cbTipo")->SetItemIndex(2); });
  struct Caso {
    const char* chaves;
    // The professional's name stands for the procedure: within the month M851 launches only 8601
    // and M852 only 8602. The pattern 86% therefore brings both names, and 8601% only the first.
    bool parto, cesariana;
  } const casos[] = {{"86%", true, true}, {"8601,8602", true, true}, {"8602", false, true}, {"8601%", true, false}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.chaves);
    c_->Change("edProcedimentoR", k.chaves);
    const std::string t = test::Espacos(Imprime());
    ASSERT_FALSE(t.empty()) << Ultima();
    EXPECT_EQ(t.find("DR COM LINHA") != std::string::npos, k.parto) << t;
    EXPECT_EQ(t.find("DR SEM LINHA") != std::string::npos, k.cesariana) << t;
  }
  // A letter makes the entry neither a list of keys nor a pattern, so it is refused before
  // anything is printed.
  c_->Change("edProcedimentoR", "1a");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Código inválido: 1a");
}

// "Layout" with the competence left empty reads the current month for the manager, without a message.
TEST_F(FormRelHonorarios, LayoutWithoutCompetenceReadsTheCurrentMonth) {
  // Fixes the clock inside 03/2025, the month that holds the fixture's launches; with the real
  // date the default month would find no rows.
  c_->Run([] { dm().Relogio = [] { return DateTime{Date::FromYMD(2025, 3, 15), Time::FromHMS(10, 0, 0)}; }; });
  struct Caso {
    const char* classe;
    const char* competencia;
    int item;  // the layout menu's item; -1: a plain button
  } const casos[] = {
      {"TfrmRel_Conv_Fechamento", "edMes", -1},
      {"TfrmRel_Conv_Procedimentos", "edApresentacao", -1},
      {"TfrmRel_Conv_Honorarios", "edMes", 1},
      {"TfrmRel_Conv_Honorarios_Proced", "edMes", 1},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.classe);
    Abre(k.classe, k.competencia);
    // Counted before the click, so that only a message caused by this click ends the wait below. A
    // refusal then fails at once with its text instead of running into the timeout.
    const size_t mensagens = NumMensagens();
    if (k.item < 0)
      c_->Click("btnLayout");
    else
      c_->Send(c_->Id("btnLayout"), "item", std::to_string(k.item));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmRelatorios") || NumMensagens() > mensagens; }));
    EXPECT_EQ(NumMensagens(), mensagens) << Ultima();
    std::set<std::string> contas;
    int linhas = -1;
    c_->Run([&] {
      data::TClientDataSet& d = aberto_->cdsRel;
      linhas = d.Active() ? d.RecordCount() : -1;
      // Not every model need carry the account column; without it the set stays empty and only the
      // row count is checked.
      if (d.Active() && d.FindField("CD_CONTA"))
        for (d.First(); !d.Eof(); d.Next()) contas.insert(d.FieldByName("CD_CONTA").AsString());
      for (web::Form* f : web::Session::Current().Forms())
        if (f->Name() == "frmRelatorios") f->SetModalResult(web::mrCancel);
    });
    EXPECT_GT(linhas, 0) << "03/2025's launches";
    EXPECT_EQ(contas.count("8503"), 0u) << "04/2025's account";
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmRelatorios"); }));
    // The form must be gone before the next turn opens another one, or the wait for its controls
    // could be met by the old form.
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnCancelar"); }));
  }
}

// Nothing is printed here, so the test runs without pdftotext. It follows cbOrdem through the
// change to the analytic model and back.
TEST_F(FormRelHonorarios, OrderIsForTheAnalyticModelOnly) {
  Abre("TfrmRel_Conv_Honorarios", "edMes");
  bool ativo = true;
  c_->Run([&] { ativo = aberto_->Combo("cbOrdem")->Enabled(); });
  EXPECT_FALSE(ativo) << "disabled at start";
  // The change is sent as the client would send it, and the wait gives the form time to react
  // before its state is read.
  c_->Change("cbModelo", "Analítico");
  ASSERT_TRUE(c_->WaitIdle());
  c_->Run([&] { ativo = aberto_->Combo("cbOrdem")->Enabled(); });
  EXPECT_TRUE(ativo);
  // Moves the order off its first item; otherwise the reset to 0 checked at the end would prove
  // nothing.
  c_->Run([&] { aberto_->Combo("cbOrdem")->SetItemIndex(2); });
  c_->Change("cbModelo", "Sintético");
  ASSERT_TRUE(c_->WaitIdle());
  int ordem = -1;
  c_->Run([&] {
    ativo = aberto_->Combo("cbOrdem")->Enabled();
    ordem = aberto_->Combo("cbOrdem")->ItemIndex();
  });
  EXPECT_FALSE(ativo);
  EXPECT_EQ(ordem, 0) << "reset to its first item";
}

}  // namespace
}  // namespace orv
