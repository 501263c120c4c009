// The outpatient production by professional over the session protocol on a fresh database: the four
// origins with their quantities and values, the totals read back from the PDF, "Somente Autônomos",
// the municipality list on the patient's or the unit's municipality, the checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "tests/platform/report/run_tool.h"
#include "tests/platform/web/test_client.h"
#include "tests/reports/forms/soma_pdf.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;

// Unit 1, March 2025. PEDRO is self-employed ("PA"): A 2 x 10,00 and P 1 x 10,00. RITA: P 3 x 1,37, a P
// row of a procedure without value, S 2 x 2,01. The agent: G 4 x 7,50. The patient of PEDRO's sheet
// lives in another municipality (3100001).
const char* const kFixtureFrmRelProfissionalTest[] = {
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3100001', 'OUTRA CIDADE', 'MG')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CD_TIPO_VINCULO) VALUES ('0011', 'PEDRO AUTONOMO', 'PA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CD_TIPO_VINCULO) VALUES ('0012', 'RITA CONTRATADA', 'CO')",
    "INSERT INTO AGENTES (CD_AGENTE, NOME) VALUES ('AG01', 'AGENTE SANITARIO')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'CLINICA', '225125')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_MUNICIPIO) VALUES (9801, 'PACIENTE FORA', '3100001')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_MUNICIPIO) VALUES (9802, 'PACIENTE DAQUI', '3199990')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR) VALUES ('0301010072', 'CONSULTA MEDICA', 10.00)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR) VALUES ('0214010015', 'GLICEMIA CAPILAR', 1.37)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR) VALUES ('0101010010', 'ATIVIDADE EDUCATIVA', NULL)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR) VALUES ('0102010056', 'INSPECAO SANITARIA', 7.50)",
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR) VALUES ('0201010020', 'COLETA DE MATERIAL', 2.01)",
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0102010056', '01')",
    "INSERT INTO VS_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED, CD_ESPEC) VALUES (55, 'INSPECAO', '0102010056', '001')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 901, 9801, '2025-03-03', '0011', '001')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 901, 1, '0301010072')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 901, 2, '0301010072')",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 911, '2025-03-04', 9802, '0301010072', '0011', '001', 1)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 912, '2025-03-05', 9802, '0214010015', '0012', '001', 3)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 913, '2025-03-06', 9802, '0101010010', '0012', '001', 1)",
    "INSERT INTO VS_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCEDIMENTO, QTD, CD_AGENTE) "
    "VALUES (1, 921, '2025-03-07', 55, 4, 'AG01')",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 931, 9802, '2025-03-08', '0012', '001')",
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (9, 1, 931, '0201010020', 2)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 914, '2025-04-01', 9802, '0301010072', '0012', '001', 50)",
    // April: a production row tied to a sheet, without a schedule.
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 902, 9802, '2025-04-02', '0011', '001')",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, NFICHA, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 915, 902, '2025-04-02', 9802, '0214010015', '0011', '001', 1)",
};

// The three report forms tested here read the same rows, loaded once for the suite. March 2025
// holds the main production and April the rows meant to stay outside it, along with the
// sheet-bound production row. The one test that writes to the database removes its row at the end,
// since the others share it.
class FormRelProfissional : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelProfissionalTest); }
};

struct CasoProfissional {
  const char* nome;
  std::vector<std::pair<const char*, const char*>> controles;
  std::vector<const char*> linhas;
  // Texts that must be missing. They are chosen long enough not to turn up by chance in a heading
  // or a printing time.
  std::vector<const char*> ausentes;
  // Both totals are texts in the printed form, with a decimal comma, because they are compared
  // with the column sums taken from the PDF text.
  const char* total_qtd;
  const char* total_valor;
};

// PEDRO has 2 + 1 = 3 consultations, 30,00. RITA has 3 x 1,37 = 4,11 and 2 x 2,01 = 4,02, and her
// procedure without value adds 1 to the quantity and nothing to the amount: 6 and 8,13. The agent
// has 4 x 7,50 = 30,00. Together that is 13 and 68,13. The municipality filter drops PEDRO's two
// sheet lines, whose patient lives elsewhere, leaving 11 and 48,13.
TEST_F(FormRelProfissional, FourOriginsTotalledPerProfessional) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const std::vector<CasoProfissional> casos = {
      {"synthetic",
       {},
       {"PEDRO AUTONOMO 0011", "0301010072 CONSULTA MEDICA 3 30,00", "RITA CONTRATADA 0012",
        "0214010015 GLICEMIA CAPILAR 3 4,11", "0201010020 COLETA DE MATERIAL 2 4,02", "AGENTE SANITARIO AG01",
        "0102010056 INSPECAO SANITARIA 4 30,00", "Total Geral: 13 68,13"},
       // April's 50 consultations (a bare "50" is also the minute of a printing time).
       {"CONSULTA MEDICA 50"},
       "13",
       "68,13"},
      {"self-employed only", {{"chSomenteAutonomos", "true"}}, {"Total Geral: 3 30,00"}, {"AGENTE", "RITA"}, "3", "30,00"},
      {"the patient's municipality; the unit's for surveillance", {{"edMunicipio", "3199990"}},
       {"Total Geral: 11 48,13", "AGENTE SANITARIO", "0301010072 CONSULTA MEDICA 1 10,00"}, {"CONSULTA MEDICA 3"}, "11",
       "48,13"},
      {"analytic", {{"cbModelo", "Analítico"}},
       {"A 901 03/03/2025 9801 PACIENTE FORA 0301010072 CONSULTA MEDICA 1 10,00", "Total Geral: 13 68,13",
        "G 921 07/03/2025 0102010056 INSPECAO SANITARIA 4 30,00"},
       {}, "13", "68,13"},
      {"analytic by municipality", {{"cbModelo", "Analítico"}, {"chAgrpMun", "true"}},
       {"Município 3100001 OUTRA CIDADE", "Município 3199990 SANTA AURORA DO VALE", "Total Geral: 13 68,13"}, {}, "13",
       "68,13"},
  };
  for (const CasoProfissional& c : casos) {
    Abre("TfrmRel_Amb_Honorarios", "edData1");
    // Both dates are written in each case, so the result does not depend on the dates the form
    // opens with.
    c_->Change("edData1", "01/03/2025");
    c_->Change("edData2", "31/03/2025");
    for (const auto& [controle, valor] : c.controles) c_->Change(controle, valor);
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    for (const char* l : c.ausentes) EXPECT_EQ(t.find(l), std::string::npos) << c.nome << ": " << l;
    EXPECT_NE(t.find("Período de: 01/03/2025 à 31/03/2025"), std::string::npos) << c.nome;
    EXPECT_NE(t.find("Unidade: 1 - HOSPITAL MUNICIPAL SÃO JOSÉ"), std::string::npos) << c.nome;
    // The professionals' totals add up to the grand total.
    EXPECT_EQ(test::SomaColuna(t, R"(^Total: (\d+) )"), c.total_qtd) << c.nome;
    // The pattern is anchored at both ends: "Total Geral:" does not match its start, so the grand
    // total is not added to its own parts. The amount may hold dots between thousands and must end
    // in a comma and two digits.
    EXPECT_EQ(test::SomaColuna(t, R"(^Total: \d+ (\d[\d.]*,\d\d)$)"), c.total_valor) << c.nome;
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edData1"); }));
  }
}

// The steps go from the period to the rows and then to the unit list, on one form. Both dates are
// emptied on purpose at the start, so the first check does not rest on what the form opens with.
TEST_F(FormRelProfissional, ChecksBeforeReading) {
  Abre("TfrmRel_Amb_Honorarios", "edData1");
  c_->Change("edData1", "");
  c_->Change("edData2", "");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe o período para o relatório!");
  // A valid period without production, which separates the empty result from the missing period.
  c_->Change("edData1", "01/04/2030");
  c_->Change("edData2", "30/04/2030");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nada a Imprimir");
  // The period with production comes back, so that a refusal can come from the unit list alone.
  c_->Change("edData1", "01/03/2025");
  c_->Change("edData2", "31/03/2025");
  c_->Change("cbUnidade", "Escolher");
  // The second number has eleven digits and does not fit a 32-bit integer; it must be refused like
  // a letter and not wrapped into some other unit. The message shows the piece without the space
  // that was typed before it.
  for (const auto& [lista, peca] : std::vector<std::pair<const char*, const char*>>{{"1,x", "x"},
                                                                                       {"1, 99999999999", "99999999999"}}) {
    c_->Change("edUnidades", lista);
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_EQ(Imprime(), "");
    EXPECT_EQ(Ultima(), std::string("Código inválido: ") + peca);
  }
}

// The analytic list over the same production: its origins, the agent for surveillance, the order, the
// synthetic model.
TEST_F(FormRelProfissional, AnalyticListOfTheFourOrigins) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    const char* nome;
    const char* de;
    const char* ate;
    // The origin boxes are ticked when the form opens, as the first case shows by changing none of
    // them. A case narrows the origins by unticking boxes.
    std::vector<std::pair<const char*, const char*>> controles;
    std::vector<const char*> linhas;
    std::vector<const char*> ausentes;
  };
  const std::vector<Caso> casos = {
      {"every origin by date",
       "01/03/2025",
       "31/03/2025",
       {},
       {"1 A 901 9801 PACIENTE FORA 03/03/2025 0301010072 225125 1 CONSULTA MEDICA PEDRO AUTONOMO",
        "2 A 901 9801 PACIENTE FORA 03/03/2025 0301010072 225125 1 CONSULTA MEDICA PEDRO AUTONOMO",
        "3 P 911 9802 PACIENTE DAQUI 04/03/2025 0301010072 225125 1 CONSULTA MEDICA PEDRO AUTONOMO",
        "6 G 921 07/03/2025 0102010056 225125 4 INSPECAO SANITARIA AGENTE SANITARIO",
        "7 S 931 9802 PACIENTE DAQUI 08/03/2025 0201010020 225125 2 COLETA DE MATERIAL RITA CONTRATADA",
        "Total de Lançamentos: 7", "Período de: 01/03/2025 à 31/03/2025", "Unidade: 1 - HOSPITAL MUNICIPAL SÃO JOSÉ"},
       {}},
      {"surveillance alone, filtered by the agent",
       "01/03/2025",
       "31/03/2025",
       {{"chA", "false"}, {"chP", "false"}, {"chS", "false"}, {"edProfissional", "AG01"}},
       {"1 G 921 07/03/2025 0102010056 225125 4 INSPECAO SANITARIA AGENTE SANITARIO", "Total de Lançamentos: 1",
        "Profissional(is): AG01"},
       {"PEDRO", "RITA"}},
      {"a sheet's production without schedule is A, the other P",
       "01/04/2025",
       "30/04/2025",
       {{"cbOrdem", "Ficha"}},
       {"A 915 9802 PACIENTE DAQUI 02/04/2025 0214010015", "P 914 9802 PACIENTE DAQUI 01/04/2025 0301010072"},
       {}},
      {"the synthetic model",
       "01/03/2025",
       "31/03/2025",
       {{"cbModelo", "Sintético"}},
       {"PRODUÇÃO SINTÉTICA", "0301010072 225125 CONSULTA MEDICA 3", "0102010056 225125 INSPECAO SANITARIA 4"},
       {"PACIENTE"}},
  };
  for (const Caso& c : casos) {
    Abre("TfrmRel_Amb_Producao_Analitica", "edData1");
    c_->Change("edData1", c.de);
    c_->Change("edData2", c.ate);
    for (const auto& [controle, valor] : c.controles) c_->Change(controle, valor);
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    for (const char* l : c.ausentes) EXPECT_EQ(t.find(l), std::string::npos) << c.nome << ": " << l;
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edData1"); }));
  }
  Abre("TfrmRel_Amb_Producao_Analitica", "edData1");
  // With the four origins unticked there is nothing to read from, and the form has to say so
  // instead of reporting an empty result.
  for (const char* caixa : {"chA", "chP", "chG", "chS"}) c_->Change(caixa, "false");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe a origem dos procedimentos!");
}

// One stored default of the key both synthetic designs share replaces both.
TEST_F(FormRelProfissional, AStoredSyntheticDefaultServesBothForms) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  {
    auto att = main_->Open();
    auto tx = att->Start();
    std::string gravado(LayoutRelatoriosForms("REL_OVLU_RESU.json"));
    // If the built-in design no longer contained this heading, find would return npos and replace
    // would throw std::out_of_range. A renamed heading therefore stops the test here instead of
    // letting it store an unchanged design.
    gravado.replace(gravado.find("RESUMO DO ORVALUNE "), std::string("RESUMO DO ORVALUNE ").size(), "RESUMO GRAVADO");
    // The flag "S" marks the row as the default for its key. Without it this would be one more
    // stored layout and not the one meant to replace the built-in design.
    att->Execute(*tx, "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES (?, ?, ?, ?, ?)",
                 {"REL9002", "GRAVADO", "REL_OVLU_RESU", "S", gravado});
    // Committed before a form is opened, because the form reads through its own transaction and
    // would not see an uncommitted row.
    tx->Commit();
  }
  for (const char* classe : {"TfrmRel_Amb_Producao_Sintetica", "TfrmRel_Amb_Producao_Analitica"}) {
    Abre(classe, "edData1");
    c_->Change("edData1", "01/03/2025");
    c_->Change("edData2", "31/03/2025");
    // The analytic form reaches the shared design through its synthetic model, so the model has to
    // be changed there. The other form uses the design as it opens.
    if (std::string(classe).find("Analitica") != std::string::npos) c_->Change("cbModelo", "Sintético");
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    EXPECT_NE(t.find("RESUMO GRAVADO"), std::string::npos) << classe << "\n" << t;
    // The heading alone would also appear over an empty list. The 3 consultations of March show
    // that the stored design is filled with the report's data.
    EXPECT_NE(t.find("0301010072 225125 CONSULTA MEDICA 3"), std::string::npos) << classe;
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edData1"); }));
  }
  auto att = main_->Open();
  auto tx = att->Start();
  // The database serves the whole suite, so a default left behind would change the heading of
  // later synthetic reports.
  att->Execute(*tx, "DELETE FROM RELATORIO WHERE NOME = 'REL9002'");
  tx->Commit();
}

// A search button appends the code chosen to its list; a cancelled search appends nothing.
TEST_F(FormRelProfissional, ASearchAppendsTheChosenCodeToTheList) {
  Abre("TfrmRel_Amb_Honorarios", "edData1");
  // Finds a component in the topmost modal form and returns its id, or an empty text when that
  // form has none of that name. The name alone would be ambiguous, since the report form has a
  // btnCancelar of its own. The empty result also serves as the sign that the search form is not
  // open yet or has closed.
  auto modal = [&](const std::string& nome) {
    std::string id;
    c_->Run([&] {
      const auto& modais = web::Session::Current().ModalForms();
      if (web::Control* ctl = modais.back()->FindComponent(nome)) id = ctl->Id();
    });
    return id;
  };
  // Runs one search from the button to the closing of the search form. With escolhe false it
  // presses cancel after the same query, so the two uses differ in the last click alone.
  auto busca = [&](const std::string& texto, bool escolhe) {
    c_->Click("btnBusca_edEspec");
    ASSERT_TRUE(c_->WaitFor([&] { return !modal("edConteudo").empty(); }));
    // The text and the kind of comparison travel with the click in one message, so the query runs
    // with both already in place.
    c_->Send(modal("btnPesquisa"), "click", "", {{modal("edConteudo"), texto}, {modal("cmbOpcao"), "Começando com"}});
    ASSERT_TRUE(c_->WaitIdle());
    c_->Send(modal(escolhe ? "btnOk" : "btnCancelar"), "click");
    ASSERT_TRUE(c_->WaitFor([&] { return modal("edConteudo").empty(); }));
    // The closing of the search form comes before the answer is written into the list, so the test
    // waits for the session to settle before it reads the field.
    ASSERT_TRUE(c_->WaitIdle());
  };
  c_->Change("edEspec", "012");
  ASSERT_TRUE(c_->WaitIdle());
  busca("CLIN", true);
  EXPECT_EQ(c_->Text("edEspec"), "012,001");
  busca("CLIN", false);
  EXPECT_EQ(c_->Text("edEspec"), "012,001") << "a cancelled search appends nothing";
}

// The synthetic summary over the same production: one line per procedure, CBO and age.
TEST_F(FormRelProfissional, SyntheticSummaryAndItsSpecialtyList) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    const char* nome;
    // An empty start date is valid here and leaves the period open at its beginning; the end date
    // is the same in each case.
    const char* de;
    const char* especialidades;
    std::vector<const char*> linhas;
    const char* mensagem;
  };
  const std::vector<Caso> casos = {
      {"a month", "01/03/2025", "",
       {"0101010010 225125 ATIVIDADE EDUCATIVA 1", "0102010056 225125 INSPECAO SANITARIA 4",
        "0201010020 225125 COLETA DE MATERIAL 2", "0214010015 225125 GLICEMIA CAPILAR 3",
        "0301010072 225125 CONSULTA MEDICA 3", "Período de: 01/03/2025 à 31/03/2025"},
       ""},
      {"specialties as three digits, other pieces dropped", "01/03/2025", "1, x",
       {"0301010072 225125 CONSULTA MEDICA 3", "Especialidade(s): 1, x"}, ""},
      {"a specialty without production", "01/03/2025", "7", {}, "Nada a Imprimir"},
      {"only the end date: from the start", "", "", {"0301010072 225125 CONSULTA MEDICA 3"}, ""},
  };
  for (const Caso& c : casos) {
    Abre("TfrmRel_Amb_Producao_Sintetica", "edData1");
    c_->Change("edData1", c.de);
    c_->Change("edData2", "31/03/2025");
    c_->Change("edEspec", c.especialidades);
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    for (const char* l : c.linhas) EXPECT_NE(t.find(l), std::string::npos) << c.nome << ": " << l << "\n" << t;
    // The last message is compared where the case names one. In the other cases the printed lines
    // are the proof.
    if (*c.mensagem) {
      EXPECT_EQ(Ultima(), c.mensagem) << c.nome;
    }
    // The quantity stands at the end of its line, so the search includes the line break and does
    // not meet a 50 elsewhere in the text.
    EXPECT_EQ(t.find(" 50\n"), std::string::npos) << c.nome << ": April is outside";
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edData1"); }));
  }
  // The form is opened again and printed untouched. Both dates are empty, which is refused,
  // whereas the end date by itself was enough in the table above.
  Abre("TfrmRel_Amb_Producao_Sintetica", "edData1");
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Informe o período para o relatório!") << "no default dates on this form";
}

}  // namespace
}  // namespace orv
