// The billed-production reports over the session protocol on a fresh database: the outpatient invoice
// (BPA-C and BPA-I), the quantities per procedure and the comparison of competences, each read back
// from its PDF; the unit grid's handlers, the checks and the layouts of the pattern.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/report/layout_file.h"
#include "platform/report/report.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "shell/u_arquivos.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;

// Units 1 and 2 of the demo data. 01/2025: BPA-C of unit 1 (6,85 + 30,00 + 20,00 + a procedure not
// registered) and unit 2 (10,00); BPA-I of two professionals of unit 1 (10,00 and 2,74). Earlier
// competences for the comparison; 09/2024 is one month too far back.
const char* const kFixtureFrmRelFaturamentoTest[] = {
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0214010015', 'GLICEMIA CAPILAR', 1.37)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0301010072', 'CONSULTA MEDICA', 10.00)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VLR_TOTA) VALUES ('0202010473', 'DOSAGEM DE GLICOSE', 1.85)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (1, 'C', 1, '2025', '01', '0214010015', '223505', '010', 5)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (2, 'C', 1, '2025', '01', '0301010072', '225125', '034', 3)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (3, 'C', 1, '2025', '01', '0301010072', '225125', '045', 2)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (4, 'C', 1, '2025', '01', '0999999999', '225125', '020', 4)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (5, 'C', 2, '2025', '01', '0301010072', '225125', '050', 1)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD, "
    "CNS_MEDICO, MEDICO, DATA_ATEND, PACIENTE, CNS_PACIENTE) VALUES (6, 'I', 1, '2025', '01', '0301010072', '225125', "
    "'040', 1, '700000000000001', 'ANA MEDICA', '2025-01-10', 'JOSE PACIENTE', '898000000000001')",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD, "
    "CNS_MEDICO, MEDICO, DATA_ATEND, PACIENTE, CNS_PACIENTE) VALUES (7, 'I', 1, '2025', '01', '0214010015', '223505', "
    "'030', 2, '700000000000002', 'BRUNO ENFERMEIRO', '2025-01-11', 'MARIA PACIENTE', '898000000000002')",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (8, 'C', 1, '2024', '12', '0301010072', '225125', '034', 6)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (9, 'C', 1, '2024', '10', '0202010473', '225125', '034', 7)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (10, 'I', 2, '2024', '10', '0214010015', '225125', '034', 2)",
    "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
    "VALUES (11, 'C', 1, '2024', '09', '0301010072', '225125', '034', 9)",
};

// The databases are made once for the suite, so the tests share their rows. Those that write to
// RELATORIO or CADUNI undo it at their end: a default layout left behind would change the pages
// that later tests print.
class FormRelFaturamento : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelFaturamentoTest); }
};

TEST_F(FormRelFaturamento, TheUnitGridFollowsTheCompetenceAndItsButtons) {
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  // Competencia goes further than a Change: it also makes the grid load its units. Marcas then
  // gives one text per row, the unit's number followed by S for ticked or N for not.
  Competencia("edCompetencia", "  /    ");
  EXPECT_TRUE(Marcas().empty()) << "only the mask: nothing read";
  EXPECT_EQ(NumMensagens(), 0u);
  Competencia("edCompetencia", "12/2030");
  EXPECT_EQ(Ultima(), "Competência do BPA não encontrada");
  EXPECT_TRUE(Marcas().empty());
  // Both units have rows in 01/2025, so both are listed, and they start ticked.
  Competencia("edCompetencia", "01/2025");
  EXPECT_EQ(Marcas(), (std::vector<std::string>{"1S", "2S"}));
  ClicaMarca(2);
  EXPECT_EQ(Marcas(), (std::vector<std::string>{"1S", "2N"}));
  c_->Send(c_->Id("dbgUnidades"), "rowclick", "1", {}, {{"f", "NOMEFANTASIA"}});
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Marcas(), (std::vector<std::string>{"1S", "2N"})) << "a click on another column ticks nothing";
  c_->Click("btnMarcar");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Marcas(), (std::vector<std::string>{"1S", "2S"}));
  c_->Click("btnDesmarcar");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Marcas(), (std::vector<std::string>{"1N", "2N"}));
  // Starting from nothing ticked, the button ticks the working unit, which is unit 1 at this
  // point.
  c_->Click("btnAtual");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Marcas(), (std::vector<std::string>{"1S", "2N"}));
  // Unit 3 has no row in the grid. The button must then also clear the tick of unit 1 set by the
  // click before, and not leave the old selection standing.
  c_->Run([] { dm().AbreUnidadeAtual(3); });
  c_->Click("btnAtual");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Marcas(), (std::vector<std::string>{"1N", "2N"})) << "the working unit is not in the list";
}

TEST_F(FormRelFaturamento, ChecksStopThePrintWithTheirMessages) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  // The month has one digit, so the competence is incomplete. It is sent without the step that
  // fills the grid, and the print itself must refuse it.
  c_->Change("edCompetencia", "1/2025");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe a Competência para a Impressão!");
  // The competence has to be valid before the unit check can be reached, because the print stops
  // at the first check that fails. The units come up ticked and are then cleared.
  Competencia("edCompetencia", "01/2025");
  c_->Click("btnDesmarcar");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Selecione pelo menos 1 unidade!");
}

TEST_F(FormRelFaturamento, ConsolidatedInvoiceOfTheTickedUnits) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  Competencia("edCompetencia", "01/2025");
  std::string t = test::Espacos(Imprime());
  // Each amount is quantity times price: 5 x 1,37 = 6,85, 3 x 10,00 = 30,00 and so on. The same
  // procedure at ages 034 and 045 stays on two lines. The procedure that is not registered ends at
  // its quantity, with no name or price, and adds nothing to 6,85 + 30,00 + 20,00 + 10,00 = 66,85.
  for (const char* linha : {"PRODUÇÃO CONSOLIDADA", "Período: Competência 01/2025", "HOSPITAL MUNICIPAL SÃO JOSÉ",
                            "0214010015 GLICEMIA CAPILAR 223505 010 5 1,37 6,85",
                            "0301010072 CONSULTA MEDICA 225125 034 3 10,00 30,00",
                            "0301010072 CONSULTA MEDICA 225125 045 2 10,00 20,00", "0999999999 225125 020 4\n",
                            "0301010072 CONSULTA MEDICA 225125 050 1 10,00 10,00", "TOTAL GERAL 66,85",
                            "Conferido em:____/____/______"})
    EXPECT_NE(t.find(linha), std::string::npos) << linha << "\n" << t;
  // Takes lines that begin with a ten digit code and end in an amount. The unregistered procedure
  // has no amount and the total line no code, so neither is counted.
  EXPECT_EQ(test::SomaColuna(t, R"(^\d{10} .* (\d[\d.]*,\d\d)$)"), "66,85") << "the lines add up to the total";
  // Without unit 2 the total falls by its single line of 10,00, from 66,85 to 56,85. Age 050
  // occurs only in that unit's row, which makes it the mark to look for.
  ClicaMarca(2);
  t = test::Espacos(Imprime());
  EXPECT_NE(t.find("TOTAL GERAL 56,85"), std::string::npos) << t;
  EXPECT_EQ(t.find("225125 050"), std::string::npos) << "unit 2 left out";
}

TEST_F(FormRelFaturamento, TheConsolidatedInvoiceExportedAsASpreadsheetKeepsItsNumbers) {
  if (!report::test::HaveTool("unzip")) GTEST_SKIP() << "unzip is missing";
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  Competencia("edCompetencia", "01/2025");
  // The button is clicked directly because the preview must stay open for its "Salvar" menu. The
  // exported file is then found in the session's cache folder by its extension.
  c_->Click("btnImprimir");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSalvar"); }));
  c_->Send(c_->Id("btnSalvar"), "item", "1");
  ASSERT_TRUE(c_->WaitIdle());
  std::filesystem::path planilha;
  for (const auto& e : std::filesystem::directory_iterator(c_->session().CacheDir()))
    if (e.path().extension() == ".xlsx") planilha = e.path();
  ASSERT_FALSE(planilha.empty());
  const std::string folha = report::test::ZipEntry(planilha, "xl/worksheets/sheet1.xml");
  for (const char* numero : {"6.85", "30", "20", "10"}) {
    // In a worksheet a cell is a number when its type is "n" or is not given. A value stored as
    // text carries another type and would not match. The decimal sign in the file is a point,
    // whatever the page shows.
    const std::regex celula(std::string(R"(<c r="[A-Z]+\d+"( s="\d+")?( t="n")?><v>)") + numero + "</v></c>");
    EXPECT_TRUE(std::regex_search(folha, celula)) << numero << " as a number cell\n" << folha.substr(0, 3000);
  }
  // Money cells hold the exact decimal, shown with the box's format "#,##0.00".
  const std::string estilos = report::test::ZipEntry(planilha, "xl/styles.xml");
  // Built-in formats are used by number and need not be declared in styles.xml, so this one is put
  // in by hand. The declared formats are added to the same map.
  std::map<std::string, std::string> codigos = {{"4", "#,##0.00"}};  // the spreadsheet's built-in format 4
  const std::regex fmt(R"re(<numFmt numFmtId="(\d+)" formatCode="([^"]*)")re");
  for (std::sregex_iterator i(estilos.begin(), estilos.end(), fmt), fim; i != fim; ++i) codigos[(*i)[1]] = (*i)[2];
  std::vector<std::string> formatos;
  // The records wanted are the cell formats, told from the base style records by their xfId
  // attribute. They are kept in file order because a cell's s attribute is a position in that
  // list.
  const std::regex xf(R"re(<xf numFmtId="(\d+)"[^>]*xfId="0")re");
  for (std::sregex_iterator i(estilos.begin(), estilos.end(), xf), fim; i != fim; ++i) formatos.push_back((*i)[1]);
  for (const char* numero : {"66.85", "6.85"}) {
    const std::regex celula(std::string(R"re(<c r="[A-Z]+\d+" s="(\d+)"><v>)re") + numero + "</v></c>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(folha, m, celula)) << numero << "\n" << folha.substr(0, 3000);
    // The path from cell to format: s="2", for example, leads to the third entry of formatos,
    // which gives a format number, which gives the code in codigos. The bound is checked before
    // indexing. A format number with no known code gives an empty text and fails the comparison.
    const size_t estilo = std::stoul(m[1].str());
    ASSERT_LT(estilo, formatos.size()) << estilos;
    EXPECT_EQ(codigos[formatos[estilo]], "#,##0.00") << numero << "\n" << estilos;
  }
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnSair"); }));
}

TEST_F(FormRelFaturamento, IndividualInvoiceOnePagePerProfessionalAndTheTotalAlone) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  Competencia("edCompetencia", "01/2025");
  // The kind is changed after the units are loaded, and the print follows the kind chosen last.
  c_->Change("cbTipoBPA", "Individualizada (BPA-I)");
  ASSERT_TRUE(c_->WaitIdle());
  const std::vector<std::string> paginas = test::Paginas(test::Espacos(Imprime()));
  // One page for each of the two professionals and one for the total: 1 x 10,00 = 10,00, then 2 x
  // 1,37 = 2,74, then 12,74. The last page must not repeat a subtotal.
  ASSERT_EQ(paginas.size(), 3u);
  EXPECT_NE(paginas[0].find("700000000000001 ANA MEDICA"), std::string::npos) << paginas[0];
  EXPECT_NE(paginas[0].find("SUB-TOTAL 10,00"), std::string::npos) << paginas[0];
  EXPECT_EQ(paginas[0].find("BRUNO"), std::string::npos) << paginas[0];
  EXPECT_NE(paginas[1].find("700000000000002 BRUNO ENFERMEIRO"), std::string::npos) << paginas[1];
  EXPECT_NE(paginas[1].find("SUB-TOTAL 2,74"), std::string::npos) << paginas[1];
  EXPECT_NE(paginas[2].find("TOTAL GERAL 12,74"), std::string::npos) << paginas[2];
  EXPECT_EQ(paginas[2].find("SUB-TOTAL"), std::string::npos) << paginas[2];
  EXPECT_NE(paginas[2].find("Servidor Carimbo e Ass..:"), std::string::npos) << paginas[2];
}

TEST_F(FormRelFaturamento, LayoutsStoredDefaultLeftoverDesignAndTheManagerAfterAFailedCheck) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  // "Layout" with the competence missing: the message, then the manager all the same.
  c_->Send(c_->Id("btnLayout"), "item", "0");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmRelatorios"); }));
  EXPECT_EQ(Ultima(), "Informe a Competência para a Impressão!");
  // The manager is a modal form inside the session, so it is closed from there by giving it a
  // modal result. The wait after it makes sure the filter form has control again before the test
  // goes on.
  c_->Run([&] {
    for (web::Form* f : web::Session::Current().Forms())
      if (f->Name() == "frmRelatorios") f->SetModalResult(web::mrCancel);
  });
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmRelatorios"); }));
  // A design the manager left behind is never printed.
  c_->Run([&] { aberto_->Relatorios[0]->Relatorio.FindComponent("lblTitulo")->caption = "SOBRA DO GERENCIADOR"; });
  Competencia("edCompetencia", "01/2025");
  std::string t = Imprime();
  EXPECT_NE(t.find("PRODUÇÃO CONSOLIDADA"), std::string::npos);
  EXPECT_EQ(t.find("SOBRA DO GERENCIADOR"), std::string::npos);
  // A stored default of the key replaces the built-in design.
  {
    auto att = main_->Open();
    auto tx = att->Start();
    // A copy of the built-in design with another title, so that the title alone tells which design
    // was printed. The length comes from the string's size because the accented letters take more
    // than one byte in UTF-8.
    std::string gravado(LayoutRelatoriosForms("OVLU_BPAC.json"));
    gravado.replace(gravado.find("PRODUÇÃO CONSOLIDADA"), std::string("PRODUÇÃO CONSOLIDADA").size(), "MODELO GRAVADO");
    att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, ?, ?, ?, ?)",
                 {"REL9001", "GRAVADO", "OVLU_BPAC", "S", gravado});
    // The row is committed before printing, since the form reads through a connection of its own
    // and would not see pending work.
    tx->Commit();
  }
  // The same open form picks up the stored design at its next print. The total is still 66,85: the
  // layout changed and the data did not.
  t = test::Espacos(Imprime());
  EXPECT_NE(t.find("MODELO GRAVADO"), std::string::npos) << t;
  EXPECT_NE(t.find("TOTAL GERAL 66,85"), std::string::npos) << t;
  {
    auto att = main_->Open();
    auto tx = att->Start();
    // Removed so that the tests after this one print the built-in design again.
    att->Execute(*tx, "DELETE FROM RELATORIO WHERE NOME = 'REL9001'");
    tx->Commit();
  }
}

// The invoice carries every column of the unit: a stored layout may print any of them.
TEST_F(FormRelFaturamento, AStoredLayoutPrintsAnyColumnOfTheUnit) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // Turns the title's label into a data field bound to a column of CADUNI. The built-in page
  // offers no place for it, so the value can appear only if the report's dataset carries the
  // column.
  report::Layout layout = report::ParseLayout(LayoutRelatoriosForms("OVLU_BPAC.json"));
  bool trocado = false;
  for (report::Band& b : layout.bands)
    for (report::Component& c : b.components)
      if (c.caption == "PRODUÇÃO CONSOLIDADA") {
        c.kind = report::ComponentKind::DBText;
        c.caption.clear();
        c.field = "CGC_PREST_SERV";
        trocado = true;
      }
  // If the title in the built-in design were ever reworded, nothing would be swapped. This stops
  // the test there, with a clearer cause than a missing number on the page.
  ASSERT_TRUE(trocado);
  {
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "UPDATE CADUNI SET CGC_PREST_SERV = '11.222.333/0001-44' WHERE CD_UNIDADE = 1");
    att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, ?, ?, ?, ?)",
                 {"REL9002", "COM CNPJ", "OVLU_BPAC", "S", report::WriteLayout(layout)});
    tx->Commit();
  }
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  Competencia("edCompetencia", "01/2025");
  const std::string t = Imprime();
  EXPECT_NE(t.find("11.222.333/0001-44"), std::string::npos) << t;
  auto att = main_->Open();
  auto tx = att->Start();
  att->Execute(*tx, "DELETE FROM RELATORIO WHERE NOME = 'REL9002'");
  // Puts back the unit's row as well as the layout, since the databases serve the whole suite.
  att->Execute(*tx, "UPDATE CADUNI SET CGC_PREST_SERV = NULL WHERE CD_UNIDADE = 1");
  tx->Commit();
}

// The invoice's layout package lists no consortium receipt type (no table holds it); a package edited to
// print it is refused by "Importar layout alterado", replacing or added, and the stored layout stays.
TEST_F(FormRelFaturamento, ALayoutPrintingTheConsortiumReceiptTypeIsRefused) {
  namespace fs = std::filesystem;
  const std::string senha = "senhadospacotes";
  config_.senha_pacote_layout = senha;
  // SetUp has already run once for this test, before the package password was in config_. It is
  // called again so that the session is set up with the password in place.
  SetUp();
  const std::string gravado(LayoutRelatoriosForms("OVLU_BPAC.json"));
  // Lists the stored layouts of this report as name, description, default flag and whether the
  // text is still the original. Each call opens its own transaction and so sees what has been
  // committed by then. Comparing two lists reveals a replaced layout as well as an added one.
  auto relatorios = [&] {
    std::vector<std::string> linhas;
    auto att = main_->Open();
    auto tx = att->Start({.read_only = true});
    auto st = att->Prepare(*tx,
                           "SELECT NOME, DESCRICAO, FLG_PADRAO, LAYOUT FROM RELATORIO WHERE ORIGEM = 'OVLU_BPAC' "
                           "ORDER BY NOME");
    st->Open(*tx);
    while (st->Fetch())
      linhas.push_back(st->GetText(0) + "|" + st->GetText(1) + "|" + st->GetText(2) + "|" +
                       (st->GetText(3) == gravado ? "gravado" : "outro"));
    return linhas;
  };
  {
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, ?, ?, ?, ?)",
                 {"REL9003", "CONSOLIDADO", "OVLU_BPAC", "S", gravado});
    tx->Commit();
  }
  const std::vector<std::string> antes = relatorios();
  // Exactly one row is expected before the imports. A layout left by another test would show up
  // here and not later as a puzzling difference.
  ASSERT_EQ(antes, std::vector<std::string>{"REL9003|CONSOLIDADO|S|gravado"});
  // The coat of arms the main form reads at sign-in goes into the package.
  c_->Run([] { dm().AbreLogo(); });
  Abre("TfrmRel_Amb_Fatura", "edCompetencia");
  Competencia("edCompetencia", "01/2025");
  c_->Send(c_->Id("btnLayout"), "item", "0");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgModelos"); }));
  ASSERT_TRUE(c_->WaitIdle());

  // "Exportar layout": the package of the stored layout.
  auto downloads = [&] {
    std::vector<std::string> out;
    for (const auto& op : c_->Ops())
      if (op.value("op", "") == "download") out.push_back(op.value("name", ""));
    return out;
  };
  c_->Send(c_->Id("btnOpcoes"), "item", "0");
  ASSERT_TRUE(c_->WaitFor([&] { return !downloads().empty(); }));
  test::TempDir dir("orv-pacote-bpac");
  ASSERT_TRUE(Descompacta7z(c_->session().CacheDir() / downloads()[0], dir / "pacote", senha));
  std::vector<fs::path> arquivos;
  fs::path modelo;
  // The .RTM file is the layout and the .XML files describe the data. All paths are kept, because
  // the edited package must be packed again with the same files.
  for (const auto& e : fs::directory_iterator(dir / "pacote")) {
    arquivos.push_back(e.path());
    if (e.path().extension() == ".RTM") modelo = e.path();
  }
  ASSERT_FALSE(modelo.empty());
  for (const fs::path& a : arquivos) {
    if (a.extension() != ".XML") continue;
    EXPECT_EQ(test::ReadFile(a).find("TIPO_RECIBO_CONSORCIO"), std::string::npos) << a.filename();
  }
  // The layout tool's edit: the procedure's box prints the consortium receipt type.
  report::Layout layout = report::ParseLayout(test::ReadFile(modelo));
  bool trocado = false;
  for (report::Band& b : layout.bands)
    for (report::Component& c : b.components)
      if (c.field == "CD_PROCED") {
        c.field = "TIPO_RECIBO_CONSORCIO";
        trocado = true;
      }
  ASSERT_TRUE(trocado);
  // Written over the unpacked file, under the path already in arquivos, so packing that list takes
  // the edited layout along with the untouched data files.
  test::WriteFile(modelo, report::WriteLayout(layout));
  const fs::path editado = dir / "editado.7z";
  ASSERT_TRUE(Compacta7z(arquivos, editado, senha));

  // "Importar layout alterado", replacing the stored layout, then as a new one.
  for (const char* botao : {"btnDialogo0", "btnDialogo1"}) {
    SCOPED_TRACE(botao);
    const size_t mensagens = NumMensagens();
    c_->Send(c_->Id("btnOpcoes"), "item", "1");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(botao); }));
    c_->Click(botao);
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has(botao); }));
    ASSERT_TRUE(c_->WaitIdle());
    const std::string envio = c_->Id("UniFileUpload1");
    // Acts as a finished upload: the file is put in the session's cache and the control's
    // completion handler is called inside the session. Posted work may run after this point, so
    // the id and the path are captured by value.
    c_->session().Post([this, envio, editado] {
      const fs::path destino = c_->session().CacheDir() / editado.filename();
      fs::copy_file(editado, destino, fs::copy_options::overwrite_existing);
      dynamic_cast<web::FileUpload*>(c_->session().FindControl(envio))
          ->OnCompleted(editado.filename().string(), destino);
    });
    // Only a new layout asks for a name, so only this turn has a box to answer. The text travels
    // with the click on OK, as the values of a page do.
    if (std::string(botao) == "btnDialogo1") {
      ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edValor"); }));
      c_->Send(c_->Id("btnInputOK"), "click", "", {{c_->Id("edValor"), "Com Consorcio"}});
    }
    // Waiting for any new message, and comparing its text afterwards, makes a wrong message show
    // up by its wording and not as a timeout.
    ASSERT_TRUE(c_->WaitFor([&] { return NumMensagens() > mensagens; }));
    EXPECT_EQ(Ultima(), "O modelo usa campos que este relatório não possui: TIPO_RECIBO_CONSORCIO.");
    EXPECT_EQ(relatorios(), antes);
  }
  auto att = main_->Open();
  auto tx = att->Start();
  att->Execute(*tx, "DELETE FROM RELATORIO WHERE NOME = 'REL9003'");
  tx->Commit();
}

TEST_F(FormRelFaturamento, QuantitiesPerProcedureOverBothKinds) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Amb_Fatura_Procedimentos", "edRefer");
  // The text alone does not load the units. The competence has data, so the message shows that the
  // print relies on the grid having been filled and does not search for units by itself.
  c_->Change("edRefer", "01/2025");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Competência do BPA não encontrada") << "the grid was never filled";
  Competencia("edRefer", "01/2025");
  const std::string t = test::Espacos(Imprime());
  // Both kinds and both units are added per procedure. GLICEMIA CAPILAR has 5 in BPA-C and 2 in
  // BPA-I, 7 in all; CONSULTA MEDICA has 3 + 2 + 1 + 1 = 7; the unregistered one has 4 and an
  // empty name. Together they make 18.
  for (const char* linha : {"Relação de Procedimentos - BPA - Competência: 01/2025",
                            "9990011:HOSPITAL MUNICIPAL SÃO JOSÉ - 9990022:UBS JARDIM DAS FLORES\n",
                            "0214010015 GLICEMIA CAPILAR 7", "0301010072 CONSULTA MEDICA 7", "0999999999 4",
                            "Total de Procedimentos: 18"})
    EXPECT_NE(t.find(linha), std::string::npos) << linha << "\n" << t;
  // The lazy part in the middle lets the group take the whole last number. A greedy one would
  // leave it just the final digit, turning 18 into 8, for example.
  EXPECT_EQ(test::SomaColuna(t, R"(^\d{10} .*?(\d+)$)"), "18");
  c_->Click("btnDesmarcar");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Selecione pelo menos 1 Unidade!");
}

TEST_F(FormRelFaturamento, ComparisonWithTheThreeCompetencesBefore) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  Abre("TfrmRel_Amb_Fatura_Comparativo", "edRefer");
  Competencia("edRefer", "01/2025");
  const std::string t = test::Espacos(Imprime());
  // The four columns run backwards from the chosen competence and cross the year's end. DOSAGEM DE
  // GLICOSE is listed although it has nothing in 01/2025, for its 7 of 10/2024. The 2 of GLICEMIA
  // CAPILAR in 10/2024 is a BPA-I row of unit 2, so kinds and units are added here too. The 18
  // counts the chosen competence alone.
  for (const char* linha : {"Comparativo de Produção da Competência 01/2025 com as anteriores",
                            "HOSPITAL MUNICIPAL SÃO JOSÉ - UBS JARDIM DAS FLORES\n",
                            "01/2025 12/2024 11/2024 10/2024", "0202010473 DOSAGEM DE GLICOSE 0 0 0 7",
                            "0214010015 GLICEMIA CAPILAR 7 0 0 2", "0301010072 CONSULTA MEDICA 7 6 0 0",
                            "0999999999 4 0 0 0", "Total de Procedimentos: 18"})
    EXPECT_NE(t.find(linha), std::string::npos) << linha << "\n" << t;
  EXPECT_EQ(t.find(" 9\n"), std::string::npos) << "09/2024 is not compared";
  // Captures the first of the four quantities, the chosen competence: 0 + 7 + 7 + 4 = 18.
  EXPECT_EQ(test::SomaColuna(t, R"(^\d{10} .*?(\d+) \d+ \d+ \d+$)"), "18");
}

// The comparison's layout package goes out and comes back: exported in a fresh form before any print, the
// package imported unchanged as a new layout, made the default and printed gives the pages of the
// built-in design; "Original" brings the built-in design back at once, in the same form.
TEST_F(FormRelFaturamento, TheComparisonsPackageGoesOutAndComesBackAndPrintsAsBefore) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  namespace fs = std::filesystem;
  const std::string senha = "senhadospacotes";
  config_.senha_pacote_layout = senha;
  SetUp();
  c_->Run([] { dm().AbreLogo(); });
  auto downloads = [&] {
    std::vector<std::string> out;
    for (const auto& op : c_->Ops())
      if (op.value("op", "") == "download") out.push_back(op.value("name", ""));
    return out;
  };
  // The last error the session told as a notice.
  auto aviso = [&] {
    std::string t;
    for (const auto& op : c_->Ops())
      if (op.value("op", "") == "notice") t = op.value("text", "");
    return t;
  };
  // This report has a plain "Layout" button and is opened with a click, where the invoice sends a
  // menu item. The wait is for the manager's grid, so its list is there before an option is sent.
  auto gerenciador = [&] {
    c_->Click("btnLayout");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgModelos"); }));
    ASSERT_TRUE(c_->WaitIdle());
  };
  auto sai = [&] {
    c_->Click("btnSair");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbgModelos"); }));
    ASSERT_TRUE(c_->WaitIdle());
  };
  Abre("TfrmRel_Amb_Fatura_Comparativo", "edRefer");
  Competencia("edRefer", "01/2025");
  gerenciador();
  const size_t mensagens = NumMensagens();
  c_->Send(c_->Id("btnOpcoes"), "item", "0");
  // Any of the three outcomes ends the wait. An export that fails with a message or a notice is
  // then reported with its text by the next line, without running into the time limit.
  ASSERT_TRUE(c_->WaitFor([&] { return !downloads().empty() || NumMensagens() > mensagens || !aviso().empty(); }));
  ASSERT_EQ(downloads().size(), 1u) << Ultima() << aviso();
  const fs::path pacote = c_->session().CacheDir() / downloads()[0];
  test::TempDir dir("orv-pacote-comparativo");
  const fs::path copia = dir / "comparativo.7z";
  // The copy outside the cache, under its own name, is the file imported later. What comes back is
  // then the exported bytes and not a file the session still holds.
  fs::copy_file(pacote, copia);
  // The data file of the report's dataset names the comparison's columns.
  ASSERT_TRUE(Descompacta7z(copia, dir / "pacote", senha));
  const std::string dados = test::ReadFile(dir / "pacote" / "CDSREL.XML");
  // The form has not printed yet, so these columns must come from the dataset's definition and not
  // from rows left by an earlier print.
  for (const char* coluna : {"CD_PROCED", "NOME", "QTD_1", "QTD_2", "QTD_3", "SOMA"})
    EXPECT_NE(dados.find(coluna), std::string::npos) << coluna;

  // Imported as it went out, as a new layout, then the default.
  c_->Send(c_->Id("btnOpcoes"), "item", "1");
  ASSERT_TRUE(c_->WaitIdle());
  const std::string envio = c_->Id("UniFileUpload1");
  c_->session().Post([this, envio, copia] {
    const fs::path destino = c_->session().CacheDir() / copia.filename();
    fs::copy_file(copia, destino, fs::copy_options::overwrite_existing);
    dynamic_cast<web::FileUpload*>(c_->session().FindControl(envio))->OnCompleted(copia.filename().string(), destino);
  });
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edValor"); }));
  c_->Send(c_->Id("btnInputOK"), "click", "", {{c_->Id("edValor"), "Ida e Volta"}});
  ASSERT_TRUE(c_->WaitFor([&] { return Ultima() == "Modelo importado com Sucesso!!!"; })) << Ultima();
  // The imported layout has to be made the default, because the print takes the default stored for
  // the report's key.
  c_->Click("btnPadrao");
  ASSERT_TRUE(c_->WaitIdle());
  sai();
  const std::string importado = test::Espacos(Imprime());
  ASSERT_FALSE(importado.empty()) << aviso();
  for (const char* linha : {"Comparativo de Produção da Competência 01/2025 com as anteriores",
                            "01/2025 12/2024 11/2024 10/2024", "0301010072 CONSULTA MEDICA 7 6 0 0",
                            "Total de Procedimentos: 18"})
    EXPECT_NE(importado.find(linha), std::string::npos) << linha << "\n" << importado;

  // "Original": the built-in design at once, the same pages.
  gerenciador();
  c_->Click("btnOriginal");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSim"); }));
  c_->Click("btnSim");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnSim"); }));
  ASSERT_TRUE(c_->WaitIdle());
  sai();
  const std::string original = test::Espacos(Imprime());
  ASSERT_FALSE(original.empty()) << aviso();
  // The two prints are made at different moments, so the date and time stamp is taken out of both
  // texts. Everything else on the pages must be equal.
  auto sem_hora = [](std::string t) { return std::regex_replace(t, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"), ""); };
  EXPECT_EQ(sem_hora(importado), sem_hora(original));
  EXPECT_NE(original.find("Total de Procedimentos: 18"), std::string::npos) << original;
  auto att = main_->Open();
  auto tx = att->Start();
  // Deleted by the report's key, because the name of the stored row was given by the import and is
  // not known to the test.
  att->Execute(*tx, "DELETE FROM RELATORIO WHERE ORIGEM = 'OVLU_COMPPROD'");
  tx->Commit();
}

// Every design-only form exports its layout package before its first print, its filters as they open.
TEST_F(FormRelFaturamento, EveryDesignOnlyFormExportsItsPackageBeforeAnyPrint) {
  config_.senha_pacote_layout = "senhadospacotes";
  SetUp();
  c_->Run([] { dm().AbreLogo(); });
  auto downloads = [&] {
    size_t n = 0;
    for (const auto& op : c_->Ops()) n += op.value("op", "") == "download";
    return n;
  };
  auto aviso = [&] {
    std::string t;
    for (const auto& op : c_->Ops())
      if (op.value("op", "") == "notice") t = op.value("text", "");
    return t;
  };
  size_t formas = 0;
  // Walks the registered definitions, so a new form of this kind is covered without a change here.
  // The class name goes into the trace, since a failure inside the loop would not otherwise tell
  // which form it was.
  for (const TDefinicaoRelatorio& d : DefinicoesRelatorios()) {
    if (d.layout != VarianteLayout::SoDesenho) continue;
    SCOPED_TRACE(d.classe);
    ++formas;
    Abre(d.classe, "btnImprimir");
    // A form with several reports, or one whose single report has a menu text, opens the manager
    // through a menu item. The others open it by a click on the button.
    if (d.relatorios.size() > 1 || *d.relatorios[0].menu)
      c_->Send(c_->Id("btnLayout"), "item", "0");
    else
      c_->Click("btnLayout");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgModelos"); }));
    ASSERT_TRUE(c_->WaitIdle());
    // The session's operations add up over all the forms, so success is one download more than
    // before this form's export. The last notice is remembered for the same reason: a new one ends
    // the wait and explains the failure.
    const size_t antes = downloads();
    const std::string aviso_antes = aviso();
    c_->Send(c_->Id("btnOpcoes"), "item", "0");
    ASSERT_TRUE(c_->WaitFor([&] { return downloads() > antes || aviso() != aviso_antes; }));
    EXPECT_EQ(downloads(), antes + 1) << aviso();
    c_->Click("btnSair");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbgModelos"); }));
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnImprimir"); }));
  }
  // Guards against a pass that proves nothing: with no form of this kind the loop would not run a
  // single check.
  EXPECT_GT(formas, 0u);
}

// The hooks no report of these forms uses, on a definition of the test's own: a detail dataset read
// again before each master row prints, and a form opened with Tag 1 that prints at once and closes.
TEST_F(FormRelFaturamento, DetailHookPerMasterRowAndPrintingAtOnce) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // Static because the detail hook, which captures nothing, writes to it and the definition
  // holding the hook is static too. It is emptied first in case the test runs more than once in
  // the same process.
  static std::vector<std::string> lidos;
  lidos.clear();
  static TDefinicaoRelatorio def{"TfrmRel_Teste", "frmRel_Teste", ".: Teste"};
  // The marker takes the unit condition built on F.CD_UNIDADE. Nothing is ticked on this form, so
  // the working unit's rows are read: CONSULTA MEDICA gives 3 + 2 + 1 = 6, without the 1 of unit
  // 2.
  def.fontes = {{"SELECT F.CD_PROCED, MAX(P.NOME) AS NOME, CAST(SUM(F.QTD) AS INTEGER) AS QTD FROM FATURA_BPA_TU F "
                 "LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED WHERE F.ANO = '2025'{FILTRO} GROUP BY F.CD_PROCED",
                 "", "F.CD_UNIDADE"}};
  def.relatorios = {{"repRel", "OVLU_PROCQUANT.json", "Rel", "OVLU_PROCQUANT", "rpt_teste", "Teste", {"CD_PROCED"}}};
  // The hook gets the row about to print, notes its procedure and opens the detail dataset for
  // that procedure through a parameter. The notes are what the end of the test compares.
  def.detalhes = {{"Det", [](TfrmRel_Padrao&, data::TClientDataSet& det, const report::EventArgs& mestre) {
                     const std::string proc = mestre.Field("CD_PROCED").AsString();
                     lidos.push_back(proc);
                     dm().AbreConsulta(det, "SELECT ID_FATURA_BPA_TU FROM FATURA_BPA_TU WHERE CD_PROCED = :P",
                                       {{"P", data::Variant(proc)}});
                   }}};
  c_->Run([&] {
    form_->Acao = [this] {
      TfrmRel_Padrao f(def);
      f.Tag = 1;
      // The form lives on the stack of this action. The pointer lets the test's helpers reach it
      // while it is shown and is cleared before the form is destroyed.
      aberto_ = &f;
      const int r = f.ShowModal();
      aberto_ = nullptr;
      return std::string(r == web::mrOk ? "fechado ok" : "fechado");
    };
  });
  c_->Click("btnAcao");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSair"); })) << "printed at once";
  const std::string t = test::Espacos(report::test::PdfText(UltimoPdf()));
  EXPECT_NE(t.find("0301010072 CONSULTA MEDICA 6"), std::string::npos) << "the working unit's rows\n" << t;
  c_->Click("btnSair");
  // The action's result reaches the label only after ShowModal has returned, so the wait polls it.
  // The label belongs to the session and is read inside Run.
  ASSERT_TRUE(c_->WaitFor([&] {
    std::string r;
    c_->Run([&] { r = form_->lblResultado->Caption(); });
    return r == "fechado ok";
  })) << "the form closed as its print returned";
  // Each pass of the two-pass design reads them again; the last pass is the one printed.
  ASSERT_GE(lidos.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lidos.end() - 3, lidos.end()),
            (std::vector<std::string>{"0214010015", "0301010072", "0999999999"}))
      << "one read per master row, in print order";
}

}  // namespace
}  // namespace orv
