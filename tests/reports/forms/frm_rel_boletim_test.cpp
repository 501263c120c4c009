// The outpatient production bulletin over the session protocol on a fresh database: its checks, the
// three sources, the procedure prefix, the insurer exclusion and one page per professional and CBO.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/web/session.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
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

// Unit 1, March 2025. ANA and BIA share the CBO 225125. Sheet 501 has two identical lines; sheet 503
// belongs to an insurer communicated by CIH; sheet 504 is another unit's.
const char* const kFixtureFrmRelBoletimTest[] = {
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CNS) VALUES ('0001', 'ANA MEDICA', '700000000000011')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CNS) VALUES ('0002', 'BIA MEDICA', '700000000000022')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'CLINICA', '225125')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (50, 'PLANO CIH', '1')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (51, 'PLANO ZERO', '0')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, NCARTAO) VALUES (9701, 'PACIENTE UM', 'M', '898000000000101')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, NCARTAO) VALUES (9702, 'PACIENTE DOIS', 'F', '898000000000202')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301010072', 'CONSULTA MEDICA')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301010064', 'CONSULTA BASICA')",
    "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0214010015', 'GLICEMIA CAPILAR')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 501, 9701, '2025-03-05', '0001', '001')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 501, 1, '0301010072')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 501, 2, '0301010072')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC, CD_CONVENIO) "
    "VALUES (1, 502, 9702, '2025-03-06', '0002', '001', 51)",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 502, 1, '0301010064')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC, CD_CONVENIO) "
    "VALUES (1, 503, 9702, '2025-03-07', '0001', '001', 50)",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 503, 1, '0214010015')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (2, 504, 9702, '2025-03-07', '0001', '001')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (2, 504, 1, '0214010015')",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO, CD_ESPEC) "
    "VALUES (1, 601, 9701, '2025-03-08', '0002', '001')",
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (1, 1, 601, '0214010015', 3)",
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD) "
    "VALUES (1, 701, '2025-03-09', 9701, '0301010072', '0001', '001', 4)",
};

// Gives both tests one set of databases built from the rows above. The tests drive the form and
// read what it prints without inserting rows of their own, so either can run alone or first. A new
// March 2025 row for unit 1 can change the blocks expected further down.
class FormRelBoletim : public test::FormRelatorio {
 protected:
  // googletest calls this once, before the first test of the suite, and finds it by this exact
  // static signature.
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelBoletimTest); }
};

// The blocks of a page as "procedure quantity" in print order.
std::vector<std::string> Blocos(const std::string& pagina) {
  std::vector<std::string> r;
  // Group 1 is the ten-digit code and group 2 the quantity, so "0301010072 2 |__" becomes
  // "0301010072 2". The pattern wants exactly one space between the two, so the caller passes the
  // page through test::Espacos first. The closing "|__" ties a match to a block and keeps the
  // header's numbers out.
  const std::regex re(R"((\d{10}) (\d+) ?\S*\s*\|__)");
  // Matches come from left to right, which keeps the print order; the default-constructed iterator
  // marks the end. A page without a match gives an empty list.
  for (std::sregex_iterator it(pagina.begin(), pagina.end(), re), fim; it != fim; ++it)
    r.push_back((*it)[1].str() + " " + (*it)[2].str());
  return r;
}

// Each print here is refused with a message and returns an empty text, so this test runs without
// pdftotext.
TEST_F(FormRelBoletim, PeriodChecksAndTheCodesDescriptions) {
  Abre("TfrmRel_Amb_BPA", "edDataDe");
  c_->Change("edProfissional", "0002");
  c_->Send(c_->Id("edProfissional"), "exit");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Text("edProfissional_Descricao"), "BIA MEDICA");
  c_->Change("edProfissional", "9999");
  c_->Send(c_->Id("edProfissional"), "exit");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Ultima(), "Profissional não encontrado!");
  // The unknown code must also clear the name found for 0002, or BIA MEDICA would stand beside
  // 9999.
  EXPECT_EQ(c_->Text("edProfissional_Descricao"), "");
  // Empties the professional so that the next refusal can come from the period alone.
  c_->Change("edProfissional", "");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Digite o período do atendimento!");
  // A start without an end is still no period, hence the same message as with both dates empty.
  c_->Change("edDataDe", "01/03/2025");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Digite o período do atendimento!");
  // January to March 2030 is a complete period after the last fixture row, so it passes the period
  // check and reaches the message for no data.
  c_->Change("edDataAte", "31/03/2030");
  c_->Change("edDataDe", "01/01/2030");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Nada a imprimir");
}

// One run of the report: controles holds control names and the values typed into them after the
// period, and an empty list leaves the form's defaults. The text in nome labels a failure.
struct CasoBoletim {
  const char* nome;
  std::vector<std::pair<const char*, const char*>> controles;
  std::vector<std::vector<std::string>> paginas;  // the blocks of each page
};

TEST_F(FormRelBoletim, SourcesFiltersAndAPagePerProfessional) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // In the first case ANA has 2 from the two lines of sheet 501 and 4 from PRODUCAO 701, kept as
  // separate blocks although the code is the same. BIA has 1 from sheet 502, whose insurer has
  // TIPO_CIH '0', and 3 from SADT 601. The glicemia of sheets 503 and 504 must not appear for ANA.
  // The prefix 030101 covers both consultations but not 0214010015.
  const std::vector<CasoBoletim> casos = {
      {"every launch", {}, {{"0301010072 2", "0301010072 4"}, {"0301010064 1", "0214010015 3"}}},
      {"sheets only", {{"cbOpcoes", "Apenas FA´S"}}, {{"0301010072 2"}, {"0301010064 1"}}},
      {"a 10-character code matches only itself", {{"edProcedimento", "0301010072"}},
       {{"0301010072 2", "0301010072 4"}}},
      {"a shorter code is a prefix", {{"edProcedimento", "030101"}},
       {{"0301010072 2", "0301010072 4"}, {"0301010064 1"}}},
      {"one professional", {{"edProfissional", "0002"}}, {{"0301010064 1", "0214010015 3"}}},
  };
  for (const CasoBoletim& c : casos) {
    // Each case starts on a newly opened form, so the filters of the previous one cannot carry
    // over.
    Abre("TfrmRel_Amb_BPA", "edDataDe");
    c_->Change("edDataDe", "01/03/2025");
    c_->Change("edDataAte", "31/03/2025");
    for (const auto& [controle, valor] : c.controles) c_->Change(controle, valor);
    ASSERT_TRUE(c_->WaitIdle());
    const std::vector<std::string> paginas = test::Paginas(test::Espacos(Imprime()));
    ASSERT_EQ(paginas.size(), c.paginas.size()) << c.nome << "\n" << paginas[0] << "\n=====\n" << paginas.back();
    // The index serves both the printed and the expected pages, which is in range because their
    // sizes were just asserted equal.
    for (size_t i = 0; i < paginas.size(); ++i) {
      EXPECT_EQ(Blocos(paginas[i]), c.paginas[i]) << c.nome << " page " << i + 1 << "\n" << paginas[i];
      // The header names the page's professional.
      const bool ana = c.paginas[i][0] == "0301010072 2" || c.paginas[i][0] == "0301010072 4";
      // ANA's expected pages start with 0301010072 and BIA's with 0301010064, so the first block
      // tells whose CNS to look for.
      EXPECT_NE(paginas[i].find(ana ? "700000000000011" : "700000000000022"), std::string::npos) << c.nome;
      // Both professionals share CBO 225125, so the absence of the other CNS shows that the page
      // breaks on the professional too.
      EXPECT_EQ(paginas[i].find(ana ? "700000000000022" : "700000000000011"), std::string::npos) << c.nome;
      EXPECT_NE(paginas[i].find("Período de: 01/03/2025 à 31/03/2025"), std::string::npos) << c.nome;
    }
    c_->Click("btnCancelar");
    // The next pass opens a form with the same control names, so the old one has to be gone first.
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edDataDe"); }));
  }
}

}  // namespace
}  // namespace orv
