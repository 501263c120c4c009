// The price table register (the TISS table codes, system tables, the merge) and the registers' list printouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/base/charset.h"
#include "tables/f_tabelas.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::MarcaLinhas;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

class CadastroTabelas : public ::testing::Test {
 protected:
  // The expected values in the tests below come from these rows: AMB92, CBHPM and SUS hold 3, 1
  // and 1 procedures, only SUS has FLG_SYSTEM 'T', and CBHPM's NULL must count as not being a
  // system table. The insurer uses AMB92 in eight of its nine columns and SUS in CD_TAB_HOSP, so a
  // merge of AMB92 has one column it must leave alone.
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('AMB92', 'AMB 92', 'F')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('CBHPM', 'CBHPM 5', NULL)",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, FLG_SYSTEM) VALUES ('SUS', 'TABELA SUS', 'T')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA) VALUES (1, 'AMB92')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA) VALUES (2, 'AMB92')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA) VALUES (3, 'AMB92')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA) VALUES (4, 'CBHPM')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA) VALUES (5, 'SUS')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, CD_TAB_GAS, CD_TAB_TAXA, "
             "CD_TAB_DIA, CD_TAB_ALUG, CD_TAB_MED, CD_TAB_MAT) VALUES (1, 'AMB92', 'SUS', 'AMB92', 'AMB92', "
             "'AMB92', 'AMB92', 'AMB92', 'AMB92', 'AMB92')",
             "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('00', 'SEM TABELA')",
             "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('05', 'VELHA')",
         })
      b_.Executa(sql);
  }
  // Clicking btnPesquisa with no filter fills the list, so callers start with every seeded table
  // in it. The wait is checked with EXPECT because gtest's ASSERT macros need a function that
  // returns void.
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre();
    c->Click("btnAbreTab");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbeCD_TABELA"); }));
    Clica(*c, "btnPesquisa");
    return c;
  }
  // The form is looked up inside the lambda, when Coluna asks for the dataset, rather than here in
  // the test's own code.
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmTabelas().cdsLista; }, "CD_TABELA");
  }
  // Each row comes back as "code|count", such as "AMB92|3". A table without procedures gives no
  // row at all, so a table merged away disappears from the result instead of showing 0.
  Linhas Procedimentos() {
    return b_.Linhas("SELECT CD_TABELA, COUNT(*) FROM PROCEDIMENTO GROUP BY CD_TABELA ORDER BY CD_TABELA");
  }
  // The nine columns come back joined by "|" in the order of the SELECT, with CD_TAB_HOSP second.
  // There is no WHERE, so a second insurer in SetUp would add a row and break the comparisons.
  Linhas Convenio() {
    return b_.Linhas(
        "SELECT CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, CD_TAB_GAS, CD_TAB_TAXA, CD_TAB_DIA, CD_TAB_ALUG, CD_TAB_MED, "
        "CD_TAB_MAT FROM CONVENIOS");
  }
  // gtest builds a new fixture for each test, so this is constructed anew before SetUp runs. The
  // clients from Abre are locals of the test body and are destroyed before it.
  BancosTabelas b_;
};

TEST_F(CadastroTabelas, TheTissRefreshWritesEveryCodeCutTo64CharactersWithAStar) {
  auto c = Abre();
  EXPECT_EQ(c->Prop("btnBusca_Atualiza", "disabled"), true) << "only while editing";
  Clica(*c, "btnAlterar");
  Clica(*c, "btnBusca_Atualiza");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Tabelas atualizadas com sucesso!");
  const Linhas gravadas = b_.Linhas("SELECT CD_TISS_TABELA, DE_TISS_TABELA FROM TISS_TABELA ORDER BY 1");
  // The seeds are '00', outside the list, and '05'. A total of the list plus one therefore means
  // '05' was rewritten in place rather than duplicated, and '00' is the one extra row.
  ASSERT_EQ(gravadas.size(), CodigosTabelaTiss().size() + 1);
  EXPECT_EQ(gravadas.front(), "00|SEM TABELA") << "a code outside the list stays as it was";
  for (const auto& [codigo, texto] : CodigosTabelaTiss()) {
    const Linhas linha = b_.Linhas("SELECT DE_TISS_TABELA FROM TISS_TABELA WHERE CD_TISS_TABELA = '" + codigo + "'");
    ASSERT_EQ(linha.size(), 1u) << codigo;
    EXPECT_TRUE(linha[0].ends_with("*")) << codigo;
    // The star comes after the cut, so a stored description can reach 65 characters. Utf8Left
    // counts characters rather than bytes, which matters for accented text.
    EXPECT_EQ(linha[0], Utf8Left(texto, 64) + "*") << codigo;
  }
  // Written out by hand so that the cut is not checked only through Utf8Left. The 64th character
  // is the space after "Medicos", and it stays in front of the star because the cut text is not
  // trimmed.
  EXPECT_EQ(b_.Linhas("SELECT DE_TISS_TABELA FROM TISS_TABELA WHERE CD_TISS_TABELA = '06'"),
            Linhas{"Classificacao Brasileira Hierarquizada de Procedimentos Medicos *"});
  // The combo shows the new descriptions.
  bool mostra = false;
  // The form is read inside Run, in the session's context, and the result comes back through the
  // captured flag. "Tabela Brasindice*" also shows that a description too short to be cut still
  // gets its star.
  c->Run([&] {
    for (const std::string& item : frmTabelas().dblCD_TISS_TABELA->Items()) mostra |= item == "Tabela Brasindice*";
  });
  EXPECT_TRUE(mostra);
}

TEST_F(CadastroTabelas, MergeMovesProceduresAndInsurersToTheTableUnderTheCursor) {
  auto c = Abre();
  ASSERT_EQ(Lista(*c), (Linhas{"AMB92", "CBHPM", "SUS"}));
  // Rows are numbered from 1 in the order of the list, so 1, 2 and 3 are AMB92, CBHPM and SUS. A
  // merge takes exactly two, and a third must lead to the instruction and no change.
  MarcaLinhas(*c, "dbgLista", {1, 2, 3});
  Clica(*c, "btnUnificar");
  EXPECT_TRUE(
      UltimaMensagemDaSessao(*c).starts_with("Para realizar a unificação de tabelas, você precisa escolher duas "
                                             "tabelas!"));
  EXPECT_EQ(Procedimentos(), (Linhas{"AMB92|3", "CBHPM|1", "SUS|1"})) << "three marked rows only instruct";

  // A click on the table to delete, then a Ctrl+click on the one that stays.
  c->Send(c->Id("dbgLista"), "rowclick", "1");
  // The cursor ends on row 2, which decides the direction: CBHPM stays and AMB92, marked but not
  // under the cursor, is replaced. Reversing the two clicks would reverse the merge.
  MarcaLinhas(*c, "dbgLista", {2});
  Clica(*c, "btnUnificar");
  const std::string pergunta = UltimaMensagemDaSessao(*c);
  // The reference counts in the question cover procedures only: AMB92 shows 3 although the insurer
  // also names it in eight columns.
  EXPECT_TRUE(pergunta.starts_with("Deseja realmente substituir a tabela: <br><br>AMB92-AMB 92 com 3 referência(s)"
                                   "<br><br>Pela tabela: <br><br>CBHPM-CBHPM 5 com 1 referência(s)"))
      << pergunta;
  EXPECT_TRUE(pergunta.ends_with("Confirma mesmo assim? ?")) << pergunta;
  Clica(*c, "btnSim");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Unificação realizada com sucesso!");
  // The three AMB92 procedures join the one CBHPM already had, giving 4, and SUS keeps its own. In
  // the insurer, the eight AMB92 columns change and CD_TAB_HOSP stays SUS.
  EXPECT_EQ(Procedimentos(), (Linhas{"CBHPM|4", "SUS|1"}));
  EXPECT_EQ(Convenio(), Linhas{"CBHPM|SUS|CBHPM|CBHPM|CBHPM|CBHPM|CBHPM|CBHPM|CBHPM"});
  // No new search is made before this, so the merge itself must refresh the list on the screen.
  EXPECT_EQ(Lista(*c), (Linhas{"CBHPM", "SUS"}));
}

TEST_F(CadastroTabelas, ASystemTableCanNeitherBeDeletedNorMergedAway) {
  auto c = Abre();
  // SUS sorts last, so btnUltimo puts the cursor on the system table before the delete is tried.
  Clica(*c, "btnUltimo");
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não é possível excluir esta Tabela!!");
  // SUS is marked first and the cursor ends on CBHPM, so SUS is the table that would go. The last
  // message is already the refusal, which means the confirmation question is not reached.
  MarcaLinhas(*c, "dbgLista", {3, 2});
  Clica(*c, "btnUnificar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não é possível excluir esta Tabela!!");
  EXPECT_EQ(b_.Linhas("SELECT CD_TABELA FROM TABELAS ORDER BY 1"), (Linhas{"AMB92", "CBHPM", "SUS"}));
  EXPECT_EQ(Procedimentos(), (Linhas{"AMB92|3", "CBHPM|1", "SUS|1"}));
}

TEST_F(CadastroTabelas, AMergeTheDatabaseRefusesLeavesEverythingAsItWas) {
  b_.Executa("CREATE EXCEPTION E_TABELA_PRESA 'Tabela presa'");
  // The trigger refuses only the deletion of AMB92's own row, so the failure strikes while the
  // merge is under way. Moving the references and deleting the table must share one transaction,
  // or procedures and insurer columns already moved would stay with CBHPM.
  b_.Executa(
      "CREATE TRIGGER TABELAS_PRESA FOR TABELAS BEFORE DELETE AS BEGIN IF (OLD.CD_TABELA = 'AMB92') THEN "
      "EXCEPTION E_TABELA_PRESA; END");
  auto c = Abre();
  MarcaLinhas(*c, "dbgLista", {1, 2});
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  const Linhas m = MensagensDaSessao(*c);
  // Only the absence of the success message is pinned, since the wording of the error comes from
  // the database.
  EXPECT_NE(m.back(), "Unificação realizada com sucesso!");
  EXPECT_EQ(Procedimentos(), (Linhas{"AMB92|3", "CBHPM|1", "SUS|1"}));
  EXPECT_EQ(Convenio(), Linhas{"AMB92|SUS|AMB92|AMB92|AMB92|AMB92|AMB92|AMB92|AMB92"});
  EXPECT_EQ(b_.Linhas("SELECT CD_TABELA FROM TABELAS ORDER BY 1"), (Linhas{"AMB92", "CBHPM", "SUS"}));
}

TEST_F(CadastroTabelas, SearchByDescriptionAndTheCodeIsRequired) {
  auto c = Abre();
  // A lower-case "sus" finds "TABELA SUS", so the search ignores case and the match need not be at
  // the start.
  Clica(*c, "btnPesquisa", {{"edNome", "sus"}});
  EXPECT_EQ(Lista(*c), Linhas{"SUS"});
  Clica(*c, "btnIncluir");
  c->Change("dbeDE_TABELA", "NOVA");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O código é obrigatório!");
  // The refused save leaves the form in editing with what was typed: DE_TABELA is not entered
  // again, yet "NOVA" is in the row saved below.
  c->Change("dbeCD_TABELA", "PROPRIA");
  // The combo is set by its description, while the row stores the code behind it, '00' from SetUp.
  c->Change("dblCD_TISS_TABELA", "SEM TABELA");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT DE_TABELA, CD_TISS_TABELA FROM TABELAS WHERE CD_TABELA = 'PROPRIA'"),
            Linhas{"NOVA|00"});
}

TEST(ListasImpressas, EachRegisterPrintsItsTitleRowsAndCount) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // This test does not use the fixture, so only the rows inserted here are expected in the lists
  // and their counts, such as 1 for TABELAS.
  BancosTabelas b;
  for (const char* sql : {
           "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225125', 'MEDICO CLINICO', 'T')",
           "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('322205', 'TECNICO DE ENFERMAGEM', 'F')",
           "INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('03', '2024', '2024-03-01', '2024-03-31')",
           "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('CBHPM', 'CBHPM 5', '06')",
           "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('X2', 'CLINICA GERAL', '225125')",
           "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CNPJ, REGISTRO_ANS) VALUES (7, 'SAUDE NORTE', "
           "'12.345.678/0001-90', '123456')",
       })
    b.Executa(sql);
  // One register: the button that opens it, the search field that shows it is ready, the title,
  // texts the print must hold, and the expected count. An empty count means the list prints no
  // "Quantidade:" line.
  struct Caso {
    std::string abre, edit, titulo;
    std::vector<std::string> partes;
    std::string contagem;
  };
  // The inactive CBO is still printed, hence the count of 2. Dates stored as 2024-03-01 print as
  // 01/03/2024, and the specialty list shows "MEDICO CLINICO", which it reaches through CD_CBO
  // 225125.
  const Caso casos[] = {
      {"btnAbreCBO", "edNome", "Relação de CBOs", {"225125", "TECNICO DE ENFERMAGEM"}, "2"},
      {"btnAbreComp", "edAno", "Relação de Competências do BPA", {"03", "2024", "01/03/2024", "31/03/2024"}, "1"},
      {"btnAbreTab", "edNome", "Relação de Tabelas de Procedimentos", {"CBHPM 5", "06"}, "1"},
      {"btnAbreEsp", "edNome", "Relação de Especialidades e CBO", {"CLINICA GERAL", "MEDICO CLINICO"}, ""},
      {"btnAbreConv", "edNome", "Relação de Convênios", {"SAUDE NORTE", "12.345.678/0001-90", "123456"}, "1"},
  };
  for (const Caso& k : casos) {
    auto c = b.Abre();
    c->Click(k.abre);
    ASSERT_TRUE(c->WaitFor([&] { return c->Has(k.edit); })) << k.abre;
    Clica(*c, "btnPesquisa", {{k.edit, ""}});
    Clica(*c, "btnImprimir");
    std::filesystem::path pdf;
    // The scan keeps the last PDF it meets, so it relies on the session's cache holding just the
    // one printed here. Each case opens its own session for that.
    for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
      if (e.path().extension() == ".pdf") pdf = e.path();
    ASSERT_FALSE(pdf.empty()) << k.abre;
    const std::string texto = report::test::PdfText(pdf);
    for (const std::string& parte : k.partes) EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    EXPECT_NE(texto.find(k.titulo), std::string::npos) << texto;
    EXPECT_NE(texto.find("Emitido em "), std::string::npos) << texto;
    if (!k.contagem.empty()) {
      // The word boundary stops an expected "1" from matching a printed "10", and the run of
      // whitespace allows for the spacing pdftotext puts after the label.
      EXPECT_TRUE(std::regex_search(texto, std::regex("Quantidade:\\s+" + k.contagem + "\\b"))) << texto;
    } else {
      EXPECT_EQ(texto.find("Quantidade:"), std::string::npos) << texto;
    }
  }
}

TEST(ListasImpressas, TheCompetenceListCarriesTheInstitutionHeaderAndCoatOfArms) {
  if (!report::test::HaveTool("pdftotext") || !report::test::HaveTool("pdfimages"))
    GTEST_SKIP() << "pdftotext or pdfimages is missing";
  BancosTabelas b;
  b.Executa("INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('03', '2024', '2024-03-01', '2024-03-31')");
  // MATCHING (CONT) updates row 1 if it is already there and inserts it otherwise, so the test
  // does not depend on what the table starts with.
  b.Executa("UPDATE OR INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, ENDERECO, MUNICIPIO, ESTADO, CEP, BRASAO) "
            "VALUES (1, 'PREFEITURA DE VALE ALTO', 'RUA DAS FLORES, 10', 'VALE ALTO', 'MG', '35000-000', "
            "x'89504E470D0A1A0A0000000D4948445200000002000000020802000000FDD49A730000001049444154789C6350483800"
            "440C100A00208E0501E7D9937B0000000049454E44AE426082') MATCHING (CONT)");
  auto c = b.Abre();
  c->Click("btnAbreComp");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("edAno"); }));
  Clica(*c, "btnPesquisa", {{"edAno", ""}});
  Clica(*c, "btnImprimir");
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte : {"PREFEITURA DE VALE ALTO", "RUA DAS FLORES, 10", "VALE ALTO", "MG", "35000-000"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  const std::string imagens = report::test::RunTool({"pdfimages", "-list", pdf.string()}).out;
  // pdfimages -list prints two heading lines and then one per image, so three newlines give -2 + 3
  // = 1. Empty output leaves -2 and fails, as does a second image.
  int linhas = -2;  // the two heading lines
  for (char ch : imagens) linhas += ch == '\n';
  EXPECT_EQ(linhas, 1) << "the coat of arms is on the page\n" << imagens;
}

}  // namespace
}  // namespace orv
