// The procedure register: the list by price table, the detail row each table keeps under the master's key,
// the save and delete orders, the one-procedure mode, the print through a stored layout, and the unified
// table's compatibility lists, SUS register row, unit price and copy of compatibilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/db/value.h"
#include "billing/u_dm_listas.h"
#include "shell/u_sessao.h"
#include "tables/f_procedimentos.h"
#include "tables/u_lista_impressa.h"
#include "tests/platform/report/run_tool.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// The page follows the table's own code when that code names an AMB table, and otherwise the
// combo's choice.
TEST(PaginaDaTabela, TheAmbTablesByTheirLettersTheOthersByTheCombo) {
  struct Caso {
    std::string tabela, combo;
    PaginaTabela pagina;
  };
  // "amb90" under the combo's "CBHPM" must still give AMB, so the letters win over the combo and
  // their case does not matter. "SIA" appears twice to show the combo deciding: UNIFICADA with
  // "UNIFICADA", Default with "SIA". An empty pair also falls to Default.
  const Caso casos[] = {
      {"AMB92", "AMB92", PaginaTabela::AMB},      {"amb90", "CBHPM", PaginaTabela::AMB},
      {"CBHPM", "CBHPM", PaginaTabela::CBHPM},    {"TUSS", "TUSS", PaginaTabela::TUSS},
      {"SIA", "UNIFICADA", PaginaTabela::UNIFICADA}, {"SIA", "SIA", PaginaTabela::Default},
      {"PROPRIA", "PROPRIA", PaginaTabela::Default}, {"", "", PaginaTabela::Default},
  };
  for (const Caso& k : casos) EXPECT_EQ(PaginaDaTabela(k.tabela, k.combo), k.pagina) << k.tabela << " " << k.combo;
}

// gtest builds a new fixture for each test and runs SetUp before its body. Form and data module
// belong to a session, so tests reach them through Run or through the lambdas handed to Coluna,
// while L reads the tables themselves to check what was really saved.
class CadastroProcedimentos : public ::testing::Test {
 protected:
  // The gaps in these rows matter as much as the rows. Of the AMB92 procedures only 3 has a
  // PROCED_AMB row and only 2 is inactive; TUSS procedure 20 has no detail row, so a save must
  // create it. Among the unified ones, 40 has prices and compatibilities, 41 has no CADPROCED row,
  // and 42 is ESPECIAL with CD_BPA naming the code of 40, which makes 40 the source of the copy
  // tests.
  void SetUp() override {
    // The PK counter starts at 500, above the highest seeded ID_PROCED, 42, so a number drawn from
    // it cannot meet a seeded key. The doubled quote in D''AGUA is SQL's escape for a single one.
    for (const char* sql : {
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, RAZAOSOCIAL) VALUES (1, 'UNIDADE UM', 'UNIDADE UM LTDA')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('AMB92', 'AMB 92')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('CBHPM', 'CBHPM 5')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('SIA', 'AMBULATORIAL')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('TUSS', 'TUSS')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('UNIFICADA', 'UNIFICADA')",
             "INSERT INTO PK (TABELA, ID) VALUES ('PROCEDIMENTO', 500)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, ATIVO) "
             "VALUES (1, 'AMB92', '20101015', 'CONSULTA D''AGUA', 10, 'S')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, ATIVO) "
             "VALUES (2, 'AMB92', '10102019', 'VISITA HOSPITALAR', 20, 'N')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, ATIVO) "
             "VALUES (3, 'AMB92', '10101012', 'CONSULTA EM CONSULTORIO', 30, 'S')",
             "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (3, 100)",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO) "
             "VALUES (20, 'TUSS', '40301010', 'HEMOGRAMA', 'S')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO) "
             "VALUES (30, 'CBHPM', '31001017', 'CIRURGIA', 'S')",
             "INSERT INTO PROCED_CBHPM (ID_PROCED, PORTE) VALUES (30, '3A')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO) "
             "VALUES (40, 'UNIFICADA', '0301010072', 'CONSULTA MEDICA', 'S')",
             "INSERT INTO PROCED_TABUNIF (ID_PROCED, DIAS_VIGENCIA) VALUES (40, 30)",
             "INSERT INTO CADPROCED (CD_PROCED, NOME, VALOR, VALOR_PAR, ESPECIAL) "
             "VALUES ('0301010072', 'CONSULTA MEDICA', '10.00', '50.00', 'N')",
             "INSERT INTO CADPROCED_CADUNI (CD_UNIDADE, CD_PROCED, VALOR_UNI) VALUES (1, '0301010072', '7.00')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO) "
             "VALUES (41, 'UNIFICADA', '0702010010', 'ORTESE', 'S')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO) "
             "VALUES (42, 'UNIFICADA', '0301019999', 'CONSULTA ESPECIAL', 'S')",
             "INSERT INTO CADPROCED (CD_PROCED, NOME, ESPECIAL, CD_BPA) "
             "VALUES ('0301019999', 'CONSULTA ESPECIAL', 'S', '0301010072')",
             "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A00', 'COLERA')",
             "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('B00', 'HERPES')",
             "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301010072', 'A00')",
             "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301010072', 'B00')",
             "INSERT INTO PC (CD_PROCED, CD_CID) VALUES ('0301019999', 'B00')",
             "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010072', '01')",
             "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301010072', '02')",
             "INSERT INTO PTR (CD_REGISTRO, CD_PROCED) VALUES ('03', '0301010072')",
             "INSERT INTO PSRV (CD_CLASS, CD_SERVICO, CD_PROCED) VALUES ('001', '135', '0301010072')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225125', 'MEDICO CLINICO', 'T')",
             "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010072', '225125')",
             "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('01', '0301010072')",
             "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0301010072')",
             "INSERT INTO PR_CIH (CD_REGISTRO, CD_PROCED) VALUES ('02', '0702010010')",
         })
      b_.Executa(sql);
  }
  // Gives back a session with the register open. The wait uses EXPECT because gtest's ASSERT
  // macros return without a value and so do not compile in a function that returns one.
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre();
    // Unit 1 is set before the form opens: the seeded unit price and the company name expected on
    // the print both belong to that unit.
    c->Run([] { dm().AbreUnidadeAtual(1); });
    c->Click("btnAbreProc");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbeCD_PROCED"); }));
    return c;
  }
  // Searches `tabela` (with `codigo` typed) and goes to the row of `cd_proced` when given.
  static void Pesquisa(TestClient& c, const std::string& tabela, const std::string& codigo = "",
                       const std::string& cd_proced = "") {
    // Changing the table closes the list, so the change must settle before the search fills it
    // again. `codigo` is typed on every call, which lets the default empty text clear a code left
    // by an earlier search; the name filter is not touched.
    c.Change("cbTabelas", tabela);
    c.WaitIdle();
    Clica(c, "btnPesquisa", {{"edCodigo", codigo}});
    // Without a code the cursor stays where the search left it, which is enough for tables with a
    // single procedure such as TUSS and CBHPM.
    if (cd_proced.empty()) return;
    // The result of Locate is not checked, so `cd_proced` must be among the rows just searched.
    c.Run([&] { frmProcedimentos().cdsLista.Locate("CD_PROCED", data::Variant(cd_proced)); });
  }
  // `campos` joins field names with "|" and each row comes back joined the same way, a null as
  // empty text: "0301019999|||" is a code followed by three missing prices. A closed list gives no
  // rows.
  static Linhas Lista(TestClient& c, const std::string& campos = "CD_PROCED") {
    return Coluna(c, []() -> data::TClientDataSet& { return frmProcedimentos().cdsLista; }, campos);
  }
  Linhas L(const std::string& sql) { return b_.Linhas(sql); }
  BancosTabelas b_;
};

TEST_F(CadastroProcedimentos, TheListShowsThePricesOfItsTableAndOrdersAndFiltersByCode) {
  auto c = Abre();
  // Joins the visible columns' field names in grid order, each followed by a space, hence the
  // trailing space in the expected texts.
  auto visiveis = [&] {
    std::string v;
    c->Run([&] {
      for (const web::GridColumn& col : frmProcedimentos().dbgLista->Columns())
        if (col.Visible) v += col.FieldName + " ";
    });
    return v;
  };
  // The unified table is already chosen when the form opens. It shows three prices in place of the
  // single VALOR of the AMB tables.
  EXPECT_EQ(c->Text("cbTabelas"), "UNIFICADA");
  EXPECT_EQ(visiveis(), "CD_TABELA CD_PROCED DE_PROCED ID_PROCED VALOR_SUS VALOR_UNI VALOR_PAR ");
  Clica(*c, "btnPesquisa");
  // 10 and 50 come from CADPROCED and 7 from the unit's row in CADPROCED_CADUNI. The other two
  // procedures have no prices, and one of them no CADPROCED row at all, yet both must stay in the
  // list with blanks.
  EXPECT_EQ(Lista(*c, "CD_PROCED|VALOR_SUS|VALOR_PAR|VALOR_UNI"),
            (Linhas{"0301010072|10|50|7", "0301019999|||", "0702010010|||"}));

  c->Change("cbTabelas", "AMB92");
  c->WaitIdle();
  EXPECT_EQ(visiveis(), "CD_TABELA CD_PROCED DE_PROCED ID_PROCED VALOR ");
  EXPECT_EQ(Lista(*c), Linhas{}) << "a new table closes the list";

  struct Caso {
    std::string codigo, nome;
    Linhas codigos;
  };
  // The rows come in code order, although 20101015 was inserted first. "10" matches only at the
  // start of the code: 20101015 also contains "10" and is left out. The name matches in any case
  // and anywhere in the text. The text with quotes and OR counts as a code that no procedure has,
  // so it finds nothing.
  const Caso casos[] = {
      {"", "", {"10101012", "10102019", "20101015"}},
      {"10", "", {"10101012", "10102019"}},
      {"", "d'agua", {"20101015"}},
      {"10' OR '1'='1", "", {}},
  };
  for (const Caso& k : casos) {
    // Both filters are typed on every pass, so that none carries over from the case before.
    Clica(*c, "btnPesquisa", {{"edCodigo", k.codigo}, {"edNome", k.nome}});
    EXPECT_EQ(Lista(*c), k.codigos) << k.codigo << k.nome;
  }

  // Inactive procedures stay listed, in grey.
  Clica(*c, "btnPesquisa", {{"edCodigo", ""}, {"edNome", ""}});
  Linhas cores;
  c->Run([&] {
    TfrmProcedimentos& f = frmProcedimentos();
    for (f.cdsLista.First(); !f.cdsLista.Eof(); f.cdsLista.Next()) {
      // Zero is not grey, so a row the handler leaves alone counts as active. The background is
      // passed because the handler takes it, but it is not compared.
      int fundo = 0, fonte = 0;
      f.dbgLista->OnRowColor(f.cdsLista, fundo, fonte);
      cores.push_back(f.cdsLista.FieldByName("CD_PROCED").AsString() + (fonte == 0x808080 ? " cinza" : ""));
    }
  });
  EXPECT_EQ(cores, (Linhas{"10101012", "10102019 cinza", "20101015"}));
}

TEST_F(CadastroProcedimentos, EachTableKeepsItsDetailRowUnderTheMastersKey) {
  auto c = Abre();
  // A TUSS procedure without its detail row gets one, with its hours, under its own key.
  Pesquisa(*c, "TUSS");
  // Procedure 20 is the only TUSS row, so it is the current one for the change below.
  EXPECT_EQ(Lista(*c), Linhas{"40301010"});
  Clica(*c, "btnAlterar");
  c->Change("dbeCH_TUSS", "12");
  c->Change("dbeHR_INI", "08:00");
  c->Change("dbeHR_FIM", "12:30");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // The TUSS hours go to PROCED_AMB, the same detail table the AMB procedures use. The key 20 is
  // the master's, not a new number.
  EXPECT_EQ(L("SELECT ID_PROCED, CH FROM PROCED_AMB WHERE ID_PROCED = 20"), Linhas{"20|12.0000"});
  EXPECT_EQ(L("SELECT ID_PROCED, HR_INI, HR_FIM FROM PREG_HORARIO"), Linhas{"20|08:00:00|12:30:00"});
  EXPECT_FALSE(b_.Linhas("SELECT ID FROM LOG WHERE TABELA = 'PROCED_AMB'", true).empty());

  // A new SIA procedure and its empty detail row under one number of the PROCEDIMENTO counter.
  Pesquisa(*c, "SIA");
  Clica(*c, "btnIncluir");
  c->Change("dbeCD_PROCED", "0101010010");
  // The spaces around the text must be gone in the saved row.
  c->Change("dbeDE_PROCED", "  ATIVIDADE EDUCATIVA  ");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // The counter is read back instead of expecting a fixed next number: what matters is that it
  // moved from 500 and that master and detail both carry its value.
  const Linhas pk = L("SELECT ID FROM PK WHERE TABELA = 'PROCEDIMENTO'");
  // Must stop the test here, since pk[0] is read below.
  ASSERT_EQ(pk.size(), 1u);
  EXPECT_NE(pk[0], "500");
  EXPECT_EQ(L("SELECT ID_PROCED, CD_TABELA, DE_PROCED FROM PROCEDIMENTO WHERE CD_PROCED = '0101010010'"),
            Linhas{pk[0] + "|SIA|ATIVIDADE EDUCATIVA"});
  // No detail field was typed, and the row must exist all the same.
  EXPECT_EQ(L("SELECT ID_PROCED FROM PROCED_SIA"), Linhas{pk[0]});
  // The new procedure is in the list without another search.
  EXPECT_EQ(Lista(*c), Linhas{"0101010010"});

  // A code is required.
  Clica(*c, "btnIncluir");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O Código do Procedimento é obrigatório!");
  Clica(*c, "btnCancelar");
}

TEST_F(CadastroProcedimentos, ADeleteRemovesTheDetailRowBeforeTheMaster) {
  // The database refuses a procedure whose CBHPM row is still there.
  b_.Executa("CREATE EXCEPTION E_DETALHE_PRIMEIRO 'detalhe ainda existe'");
  // Deleting the master first would raise the exception and leave both rows in place, so the
  // counts of zero below prove the order and not just the result.
  b_.Executa(
      "CREATE TRIGGER PROCEDIMENTO_DETALHE FOR PROCEDIMENTO BEFORE DELETE AS BEGIN IF (EXISTS(SELECT * FROM "
      "PROCED_CBHPM WHERE ID_PROCED = OLD.ID_PROCED)) THEN EXCEPTION E_DETALHE_PRIMEIRO; END");
  auto c = Abre();
  Pesquisa(*c, "CBHPM");
  // Procedure 30 is the only CBHPM row, so it is the current one without a Locate.
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Deseja excluir o procedimento: <br>31001017 - CIRURGIA ?");
  Clica(*c, "btnSim");
  EXPECT_EQ(L("SELECT COUNT(*) FROM PROCEDIMENTO WHERE ID_PROCED = 30"), Linhas{"0"});
  EXPECT_EQ(L("SELECT COUNT(*) FROM PROCED_CBHPM"), Linhas{"0"});
  EXPECT_EQ(Lista(*c), Linhas{});
}

TEST_F(CadastroProcedimentos, OpenedForOneProcedureItClosesOnlyAfterASuccessfulSave) {
  b_.Executa("CREATE EXCEPTION E_RECUSADO 'descricao recusada'");
  // Only an update to the name RECUSADO is refused, so one session can go through a failed save
  // and then a good one.
  b_.Executa(
      "CREATE TRIGGER PROCEDIMENTO_RECUSA FOR PROCEDIMENTO BEFORE UPDATE AS BEGIN IF (NEW.DE_PROCED = 'RECUSADO') "
      "THEN EXCEPTION E_RECUSADO; END");
  // Abre is not used here because this test enters by another button, which takes the table and
  // the code joined by "|".
  auto c = b_.Abre();
  c->Run([] { dm().AbreUnidadeAtual(1); });
  Clica(*c, "btnUmProc", {{"edProc", "AMB92|10101012"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeDE_PROCED"); }));
  // Starts as true so that the check fails unless the form really hid the list tab.
  bool lista_visivel = true;
  c->Run([&] { lista_visivel = frmProcedimentos().tsCadastro->TabVisible(); });
  EXPECT_FALSE(lista_visivel);
  EXPECT_EQ(c->Text("dbeDE_PROCED"), "CONSULTA EM CONSULTORIO");
  // A missing "disabled" property reads as null, meaning the field is enabled. The form opens
  // already editing, without btnAlterar, but the code stays locked.
  EXPECT_EQ(c->Prop("dbeDE_PROCED", "disabled"), nullptr) << "editing";
  EXPECT_EQ(c->Prop("dbeCD_PROCED", "disabled"), true);

  c->Change("dbeDE_PROCED", "RECUSADO");
  Clica(*c, "btnSalvar");
  // The refusal's wording is not compared, only that success was not announced.
  EXPECT_NE(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  ASSERT_TRUE(c->Has("dbeDE_PROCED")) << "a refused save keeps the form and the typed text";
  EXPECT_EQ(c->Text("dbeDE_PROCED"), "RECUSADO");
  EXPECT_EQ(c->Prop("dbeDE_PROCED", "disabled"), nullptr);

  c->Change("dbeDE_PROCED", "CONSULTA ELETIVA");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("dbeDE_PROCED"); }));
  EXPECT_EQ(L("SELECT DE_PROCED FROM PROCEDIMENTO WHERE ID_PROCED = 3"), Linhas{"CONSULTA ELETIVA"});
  // The save changed only the master's name, so the hours stored in the detail row must survive
  // it.
  EXPECT_EQ(L("SELECT CH FROM PROCED_AMB WHERE ID_PROCED = 3"), Linhas{"100.0000"}) << "the detail row kept";
}

TEST_F(CadastroProcedimentos, ThePrintTakesTheStoredDefaultLayoutOverTheBuiltInOne) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  struct Caso {
    bool armazenado;
    std::string titulo, ausente;
  };
  // The order counts: the first pass needs a database without a stored layout, and the row
  // inserted in the second pass stays there. Each title is the one that must be missing in the
  // other case.
  const Caso casos[] = {
      {false, "Relação de Procedimentos", "Lista Armazenada"},
      {true, "Lista Armazenada", "Relação de Procedimentos"},
  };
  for (const Caso& k : casos) {
    if (k.armazenado) {
      std::string layout(LayoutEmbutido("procedimentos.json"));
      // Only the title differs from the built-in layout, so the two prints can be told apart by it
      // alone. The title must be present in the layout, as replace throws when find gives npos.
      layout.replace(layout.find("Relação de Procedimentos"), std::string("Relação de Procedimentos").size(),
                     "Lista Armazenada");
      // The layout is pasted between single quotes, so it must not contain one itself.
      b_.Executa("INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES ('PROC_PADRAO', "
                 "'Padrão', 'OVLU_PROCEDIMENTOS', 'S', '" +
                 layout + "')");
    }
    // Each pass opens its own session, and the PDF is then looked for in that session's cache
    // directory.
    auto c = Abre();
    Pesquisa(*c, "AMB92", "10");
    Clica(*c, "btnImprimir");
    std::filesystem::path pdf;
    for (const auto& e : std::filesystem::directory_iterator(c->session().CacheDir()))
      if (e.path().extension() == ".pdf") pdf = e.path();
    ASSERT_FALSE(pdf.empty()) << k.titulo;
    const std::string texto = report::test::PdfText(pdf);
    EXPECT_NE(texto.find(k.titulo), std::string::npos) << texto;
    EXPECT_EQ(texto.find(k.ausente), std::string::npos) << texto;
    // The filter "10" leaves two AMB92 rows, one of them the inactive VISITA HOSPITALAR, which is
    // printed too. The value 30 is printed with a decimal comma, and the company name comes from
    // working unit 1.
    for (const char* parte : {"10101012", "VISITA HOSPITALAR", "30,00", "UNIDADE UM LTDA"})
      EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    EXPECT_EQ(texto.find("20101015"), std::string::npos) << "only the listed rows";
  }
}

TEST_F(CadastroProcedimentos, TheOpmTabsFollowTheCodesPrefix) {
  auto c = Abre();
  Pesquisa(*c, "UNIFICADA");
  // The code without OPM comes last on purpose: the cursor stays on 0301010072, and the checks
  // after the loop read the rows that belong to it.
  for (const auto& [codigo, opm] : {std::pair{"0702010010", true}, std::pair{"0301010072", false}}) {
    bool permitidas = false, procedimentos = false;
    // The code is captured as a new string because C++17 does not let a lambda capture a
    // structured binding; it also gives Locate a std::string.
    c->Run([&, codigo = std::string(codigo)] {
      TfrmProcedimentos& f = frmProcedimentos();
      f.cdsLista.Locate("CD_PROCED", data::Variant(codigo));
      permitidas = f.tsOPM_O->TabVisible();
      procedimentos = f.tsOPM_P->TabVisible();
    });
    EXPECT_EQ(permitidas, !opm) << codigo;
    EXPECT_EQ(procedimentos, opm) << codigo;
  }
  // DE_CBO is not in PCBO; the description comes from TU_CBO through the shared code.
  EXPECT_EQ(Coluna(*c, []() -> data::TClientDataSet& { return frmProcedimentos().cdsPCBO; }, "CD_CBO|DE_CBO"),
            Linhas{"225125|MEDICO CLINICO"});
  // The CIHA registrations of the code shown: "01" is the consolidated kind.
  EXPECT_EQ(Coluna(*c, []() -> data::TClientDataSet& { return dmLista().Lista("cdsPRC"); }, "CD_REGISTRO|DE_REGISTRO"),
            (Linhas{"01|CIH-C", "02|CIH-I"}));
  EXPECT_EQ(test::ColunasGrade(*c, "dbgCIHA"), (Linhas{" Código=CD_REGISTRO", " Descrição=DE_REGISTRO"}));
}

TEST_F(CadastroProcedimentos, AUnifiedProcedureWritesItsSusRowAndTheUnitsPrice) {
  auto c = Abre();
  Pesquisa(*c, "UNIFICADA");
  Clica(*c, "btnIncluir");
  c->Change("dbeCD_PROCED", "0301010099");
  c->Change("dbeDE_PROCED", "CONSULTA NOVA");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // None of these three values was typed into a SUS field: ESPECIAL starts as "N", and the table
  // and name repeat those of the procedure.
  EXPECT_EQ(L("SELECT ESPECIAL, CD_TABELA, NOME FROM CADPROCED WHERE CD_PROCED = '0301010099'"),
            Linhas{"N|UNIFICADA|CONSULTA NOVA"});
  EXPECT_EQ(L("SELECT COUNT(*) FROM PROCED_TABUNIF P JOIN PROCEDIMENTO R ON R.ID_PROCED = P.ID_PROCED "
              "WHERE R.CD_PROCED = '0301010099'"),
            Linhas{"1"});

  // The new procedure has no price in the unit: altering it starts the row; "Sim" keeps ESPECIAL.
  c->Run([] { frmProcedimentos().cdsLista.Locate("CD_PROCED", data::Variant("0301010099")); });
  Clica(*c, "btnAlterar");
  EXPECT_EQ(c->Prop("btnBusca_Compats", "hidden"), true) << "hidden for \"Não\"";
  c->Change("dbcESPECIAL", "Sim");
  c->WaitIdle();
  // Null means the property is absent, so the button is now visible: it follows the combo at once,
  // before any save.
  EXPECT_EQ(c->Prop("btnBusca_Compats", "hidden"), nullptr);
  c->Change("dbeCD_BPA", "0301010072");
  c->Change("dbeVALOR_UNI", "12,50");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(L("SELECT ESPECIAL, CD_BPA FROM CADPROCED WHERE CD_PROCED = '0301010099'"), Linhas{"S|0301010072"});
  // The unit is the session's working unit 1, and "12,50" typed with a comma is stored as 12.50.
  EXPECT_EQ(L("SELECT CD_UNIDADE, VALOR_UNI FROM CADPROCED_CADUNI WHERE CD_PROCED = '0301010099'"),
            Linhas{"1|12.50"});
}

TEST_F(CadastroProcedimentos, TheCopyOfCompatibilitiesAddsOnlyMissingRowsAllOrNothing) {
  auto c = Abre();
  // This procedure is already ESPECIAL and its CD_BPA is 0301010072, which the question below
  // names as the source of the copy.
  Pesquisa(*c, "UNIFICADA", "", "0301019999");
  Clica(*c, "btnAlterar");
  EXPECT_EQ(c->Prop("btnBusca_Compats", "hidden"), nullptr);
  // Asks for the copy and confirms it. The question is checked on each run, so source and target
  // must be the same both times.
  auto copia = [&] {
    Clica(*c, "btnBusca_Compats");
    EXPECT_EQ(UltimaMensagemDaSessao(*c),
              "Deseja Realmente Copiar as Compatibilidades do procedimento 0301010072 para o procedimento "
              "0301019999 agora?");
    Clica(*c, "btnSim");
  };
  // Gathers the target's compatibilities into one row; RDB$DATABASE is Firebird's system table of
  // exactly one row. LIST joins values with commas, so a row copied twice would show as "01,01".
  // PC is counted because it holds two codes and LIST promises no order.
  const std::string destino = "SELECT (SELECT COUNT(*) FROM PC WHERE CD_PROCED = '0301019999'), "
                              "(SELECT LIST(CD_MODALIDADE) FROM PM WHERE CD_PROCED = '0301019999'), "
                              "(SELECT LIST(CD_REGISTRO) FROM PTR WHERE CD_PROCED = '0301019999'), "
                              "(SELECT LIST(CD_REGISTRO) FROM PR WHERE CD_PROCED = '0301019999'), "
                              "(SELECT LIST(CD_CBO) FROM PCBO WHERE CD_PROCED = '0301019999'), "
                              "(SELECT LIST(CD_SERVICO || '/' || CD_CLASS) FROM PSRV WHERE CD_PROCED = '0301019999') "
                              "FROM RDB$DATABASE";
  copia();
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Compatibilidades copiadas com sucesso!");
  EXPECT_EQ(L("SELECT CD_CID FROM PC WHERE CD_PROCED = '0301019999' ORDER BY 1"), (Linhas{"A00", "B00"}));
  // The target already had B00 and the source has A00 and B00, so only A00 is added and the count
  // is 2, not 3. In the other five tables the target had nothing and takes the source's single
  // row.
  EXPECT_EQ(L(destino), Linhas{"2|01|03|02|225125|135/001"});
  Linhas aba = Coluna(*c, []() -> data::TClientDataSet& { return dmLista().Lista("cdsPC"); }, "CD_CID");
  // Sorted because the order of the tab's rows is not part of what is tested.
  std::sort(aba.begin(), aba.end());
  EXPECT_EQ(aba, (Linhas{"A00", "B00"})) << "the tab shows the copied rows";
  // With nothing left to add, the copy still ends in the success message.
  copia();
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Compatibilidades copiadas com sucesso!");
  EXPECT_EQ(L(destino), Linhas{"2|01|03|02|225125|135/001"}) << "a second copy adds nothing";
  EXPECT_EQ(L("SELECT COUNT(*) FROM PC WHERE CD_PROCED = '0301010072'"), Linhas{"2"}) << "the source unchanged";
}

TEST_F(CadastroProcedimentos, ACopyTheDatabaseRefusesAddsNothingAtAll) {
  b_.Executa("CREATE EXCEPTION E_PR_RECUSADO 'registro recusado'");
  // Refuses every insert into PR, one of the tables the copy writes, while the others would still
  // accept theirs.
  b_.Executa("CREATE TRIGGER PR_RECUSA FOR PR BEFORE INSERT AS BEGIN EXCEPTION E_PR_RECUSADO; END");
  auto c = Abre();
  Pesquisa(*c, "UNIFICADA", "", "0301019999");
  Clica(*c, "btnAlterar");
  Clica(*c, "btnBusca_Compats");
  Clica(*c, "btnSim");
  EXPECT_NE(UltimaMensagemDaSessao(*c), "Compatibilidades copiadas com sucesso!");
  // Adds up the target's rows in three tables the trigger does not touch. A full copy would give 1
  // + 1 + 2 = 4, and one that kept part of its work 2 or more; 1 means that all of it was undone.
  EXPECT_EQ(L("SELECT (SELECT COUNT(*) FROM PM WHERE CD_PROCED = '0301019999') + (SELECT COUNT(*) FROM PTR WHERE "
              "CD_PROCED = '0301019999') + (SELECT COUNT(*) FROM PC WHERE CD_PROCED = '0301019999') FROM "
              "RDB$DATABASE"),
            Linhas{"1"})
      << "only the B00 the procedure had";
}

}  // namespace
}  // namespace orv
