// The prescription product search driven through the session protocol: the two sources and their union,
// the filters, the stock column by the institution's switch, the preferences and "&Novo".
#include <gtest/gtest.h>

#include "platform/web/controls.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_produto_receita.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// A host form opens working unit 1, passes the caller's kind to the product search, shows it as a
// modal dialog and writes the result to a label, with the chosen row's two codes after OK. The
// fixture seeds the rows before each test, then opens a session that clicks the host's button.
// From there a test changes the dialog's controls, searches, and reads either the dialog's dataset
// or the host's label. The label changes only once the dialog has closed, so waiting for its text
// also waits for the close.
class TfrmHospedeiroProduto : public web::Form {
 public:
  TfrmHospedeiroProduto() : Form("frmHospedeiro") {
    SetCaption("Teste");
    lblResultado = Add<web::Label>("lblResultado");
    edTipo = Add<web::Edit>("edTipo");
    Add<web::Button>("btnPesqProd", "Produtos")->OnClick = [this] {
      // The working unit the stock column may name.
      dm().AbreUnidadeAtual(1);
      TfrmPesq_Produto_Receita& f = frmPesq_Produto_Receita();
      f.vTipo = edTipo->Text();
      const int r = f.ShowModal();
      std::string texto = std::to_string(r);
      // The row is read only after OK; a cancelled search leaves just "2". A row that comes from
      // CADEST_OUTROS has an empty CADPRO, so medicine 12 gives "1 |12".
      if (r == web::mrOk)
        texto += " " + f.cdsPesquisa.FieldByName("CADPRO").AsString() + "|" +
                 f.cdsPesquisa.FieldByName("CD_MEDICAMENTO").AsString();
      lblResultado->SetCaption(texto);
    };
  }
  web::Label* lblResultado;
  web::Edit* edTipo;
};

class PesquisaProdutoReceita : public ::testing::Test {
 protected:
  // The rows are picked so that each filter has something to drop: P2 is inactive and has zero
  // stock, P3 is not for prescriptions, medicine 12 is inactive and so is unit 3. P1 has 10 at
  // unit 1 and 5 at unit 2, which tells the three possible totals (15, 10 and 5) apart.
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, FLG_ATIVO) VALUES (1, 'CENTRO', 'S')",
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, FLG_ATIVO) VALUES (2, 'BAIRRO', 'S')",
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, FLG_ATIVO) VALUES (3, 'FECHADA', 'N')",
             "INSERT INTO CADEST (CADPRO, DISC1, APDOS, UNID1, FLG_ATIVO, FLG_RECEITA) "
             "VALUES ('P1', 'AMOXICILINA', 'AMOX 500MG', 'CP', 'T', 'S')",
             "INSERT INTO CADEST (CADPRO, DISC1, UNID1, FLG_ATIVO, FLG_RECEITA) VALUES ('P2', 'DIPIRONA', 'CP', 'F', 'S')",
             "INSERT INTO CADEST (CADPRO, DISC1, UNID1, FLG_ATIVO, FLG_RECEITA) VALUES ('P3', 'SERINGA', 'UN', 'T', 'N')",
             "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN3) VALUES (1, 'P1', 10)",
             "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN3) VALUES (2, 'P1', 5)",
             "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN3) VALUES (1, 'P2', 0)",
             "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('10', 'CHA DE ERVAS', 'CP', 'S')",
             "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('12', 'XAROPE', 'ML', 'N')",
             "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1, FLG_ATIVO) VALUES ('13', 'OLEO D''ALHO', 'ML', 'S')",
             "INSERT INTO DADOSMUNICIPIOS (CONT, CD_UNIDADE_ESTOQUE) VALUES (1, 2)",
             "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
         })
      b_.Executa(sql);
  }
  // The wait is an EXPECT, so a dialog that never opens fails the test but the session is still
  // returned. An empty `tipo` leaves the kind for the user to choose.
  std::unique_ptr<TestClient> Abre(const std::string& tipo = "", const std::string& usuario = "1") {
    auto c = b_.Abre(usuario, [] { return std::make_unique<TfrmHospedeiroProduto>(); });
    Clica(*c, "btnPesqProd", {{"edTipo", tipo}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("edConteudo"); }));
    return c;
  }
  // Each row becomes one string with its fields joined by "|": a stock product reads "P1|" and
  // another medicine "|10".
  static Linhas Lista(TestClient& c, const std::string& campos = "CADPRO|CD_MEDICAMENTO") {
    return Coluna(c, []() -> data::TClientDataSet& { return frmPesq_Produto_Receita().cdsPesquisa; }, campos);
  }
  BancosTabelas b_;
};

// "amox 5" finds P1 through APDOS ('AMOX 500MG'), since DISC1 is 'AMOXICILINA', and in spite of
// the letter case. "ERVAS" is inside 'CHA DE ERVAS' but does not begin it, so only "Contendo"
// finds it. Text with quotes is matched as text: "D'ALHO" finds medicine 13, and the last case
// matches no name.
TEST_F(PesquisaProdutoReceita, KindsOptionsAndFiltersChooseTheRows) {
  struct Caso {
    std::string tipo, opcao, texto;
    bool ativos;
    Linhas esperado;
  };
  // Stock products (their names led by two blanks) come before the other medicines.
  const Caso casos[] = {
      {"Todos", "Começando", "", true, {"P1|", "|10", "|13"}},
      {"Todos", "Começando", "", false, {"P1|", "P2|", "|10", "|13", "|12"}},
      {"Farmácia", "Começando", "", false, {"P1|", "P2|"}},
      {"Outros", "Começando", "", false, {"|10", "|13", "|12"}},
      {"Todos", "Começando", "amox 5", false, {"P1|"}},
      {"Todos", "Começando", "ERVAS", false, {}},
      {"Todos", "Contendo", "ERVAS", false, {"|10"}},
      {"Todos", "Contendo", "D'ALHO", false, {"|13"}},
      {"Todos", "Contendo", "' OR ''='", false, {}},
  };
  auto c = Abre();
  EXPECT_NE(c->Prop("cmbTipo", "disabled"), true);
  // One session serves all the cases and the controls keep their values between searches, so every
  // case sets the kind, the option, the check box and the text.
  for (const Caso& k : casos) {
    c->Change("cmbTipo", k.tipo);
    c->Change("cmbOpcao", k.opcao);
    c->Change("chAtivos", k.ativos ? "true" : "false");
    Clica(*c, "btnPesquisa", {{"edConteudo", k.texto}});
    EXPECT_EQ(Lista(*c), k.esperado) << k.tipo << "/" << k.opcao << "/" << k.texto << "/" << k.ativos;
    // OK is disabled exactly when the search found nothing.
    EXPECT_EQ(c->Prop("btnok", "disabled") == true, k.esperado.empty()) << k.texto;
  }
  int fonte_outro = -1, fonte_produto = -1, fundo = 0;
  c->Run([&] {
    TfrmPesq_Produto_Receita& f = frmPesq_Produto_Receita();
    f.cdsPesquisa.First();
    f.dbgLista->OnRowColor(f.cdsPesquisa, fundo, fonte_produto);
  });
  // The kind, option and check box are still those of the last case. Medicine 12 is inactive, so
  // it is found only because "chAtivos" is off.
  Clica(*c, "btnPesquisa", {{"edConteudo", "XAROPE"}});
  c->Run([&] {
    TfrmPesq_Produto_Receita& f = frmPesq_Produto_Receita();
    f.dbgLista->OnRowColor(f.cdsPesquisa, fundo, fonte_outro);
  });
  EXPECT_NE(fonte_outro, fonte_produto) << "other medicines are drawn in their own colour";
  Clica(*c, "btnok");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "1 |12"; })) << c->Text("lblResultado");
}

// "G", no value and the unknown "Z" all add up every unit: 10 + 5 = 15. "A" takes the working unit
// 1, giving 10, and "P" takes unit 2, named by CD_UNIDADE_ESTOQUE, giving 5. Under "E" the user
// picks the unit in the combo.
TEST_F(PesquisaProdutoReceita, TheStockColumnFollowsTheInstitutionSwitch) {
  struct Caso {
    std::string chave;
    std::string unidade;  // the unit combo's item under "E"
    std::string estoque;
  };
  const Caso casos[] = {
      {"G", "", "15"},      {"", "", "15"},
      {"Z", "", "15"},      {"A", "", "10"},
      {"P", "", "5"},       {"E", "Geral", "15"},
      {"E", "Unidade Atual", "10"}, {"E", "BAIRRO", "5"},
  };
  for (const Caso& k : casos) {
    // An empty key stands for NULL in the column. The switch is written before the session is
    // opened, and each case gets a new session.
    b_.Executa("UPDATE DADOSMUNICIPIOS SET FLG_ESTOQUE_RECEITA = " + (k.chave.empty() ? "NULL" : "'" + k.chave + "'"));
    auto c = Abre("F");
    EXPECT_EQ(c->Prop("pnEstoque", "hidden") == true, k.chave != "E") << k.chave;
    if (k.chave == "E") {
      std::vector<std::string> itens;
      c->Run([&] { itens = frmPesq_Produto_Receita().cmbUnidades->Items(); });
      // The two fixed items come first, then the active units by name; unit 3, 'FECHADA', is
      // inactive and left out.
      EXPECT_EQ(itens, (Linhas{"Geral", "Unidade Atual", "BAIRRO", "CENTRO"}));
      c->Change("cmbUnidades", k.unidade);
    }
    Clica(*c, "btnPesquisa");
    const Linhas l = Lista(*c, "CADPRO|ESTOQUE_TOTAL");
    // This has to be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(l.empty()) << k.chave << test::UltimaMensagemDaSessao(*c);
    EXPECT_EQ(l.front(), "P1|" + k.estoque) << k.chave << " " << k.unidade;
  }
}

// The check box for active products is not touched and is stored as FALSE, so P2 would be listed
// if its stock were not zero. The stock filter alone removes it.
TEST_F(PesquisaProdutoReceita, OnlyWithStockAndThePreferencesKeptPerUser) {
  auto c = Abre("F");
  EXPECT_EQ(c->Prop("cmbTipo", "disabled"), true) << "the caller's kind is fixed";
  EXPECT_NE(c->Prop("chEstoque", "hidden"), true);
  c->Change("chEstoque", "true");
  c->Change("cmbOpcao", "Contendo");
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(Lista(*c), Linhas{"P1|"}) << "a product with no stock is left out";
  Clica(*c, "btncancel");
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "2"; }));
  // The choices are stored even though the dialog was cancelled. "Contendo" is kept as its
  // position in the combo, 1.
  EXPECT_EQ(b_.Linhas("SELECT OPCAO, VALOR FROM USUARIO_PREFERENCIA WHERE TELA = 'PESQ_PRODUTO_RECEITA' ORDER BY 1"),
            (Linhas{"ATIVOS|FALSE", "OPCAO|1", "SALDO|TRUE", "TIPO|1"}));

  Clica(*c, "btnPesqProd", {{"edTipo", ""}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("edConteudo"); }));
  c->WaitIdle();
  EXPECT_EQ(c->Prop("cmbOpcao", "value"), "Contendo");
  EXPECT_EQ(c->Prop("cmbTipo", "value"), "Todos") << "the kind follows the caller";
  EXPECT_EQ(c->Prop("chEstoque", "hidden"), true);
  EXPECT_EQ(c->Prop("chEstoque", "checked"), true);
}

TEST_F(PesquisaProdutoReceita, NewIsOfferedByTheRightsAndItsMedicineIsFound) {
  b_.Executa("INSERT INTO USUARIOS (CODIGO, NOME) VALUES (5, 'ANA')");
  b_.Executa("INSERT INTO USUARIOS (CODIGO, NOME) VALUES (6, 'BETO')");
  b_.Executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, INC, ALT, EXC) VALUES (5, 'Cad_Outros_Medicamentos', 'S', 'S', 'S')");
  b_.Executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, INC, ALT, EXC) VALUES (6, 'Cad_Outros_Medicamentos', 'N', 'S', 'S')");
  // INC decides: user 6 may alter and delete but not include, so the button is hidden. User 1 has
  // no PERMISSAO row and does not see it either, while user 0 sees it without one.
  const std::pair<std::string, bool> casos[] = {{"0", true}, {"5", true}, {"6", false}, {"1", false}};
  for (const auto& [usuario, visivel] : casos) {
    auto c = Abre("", usuario);
    EXPECT_EQ(c->Prop("btnNovo", "hidden") != true, visivel) << usuario;
  }
  auto c = Abre("", "5");
  c->Click("btnNovo");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeDISC1"); }));
  Clica(*c, "btnSalvar", {{"dbeDISC1", "POMADA CASEIRA"}});
  // Saving puts the new name in the search text, and the dialog searches by itself: the test never
  // clicks "btnPesquisa" here. WaitIdle lets that search end before the list is read.
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("edConteudo") == "POMADA CASEIRA"; })) << c->Text("edConteudo");
  c->WaitIdle();
  const Linhas l = Lista(*c, "DISC1");
  EXPECT_EQ(l, Linhas{"POMADA CASEIRA"});
}

}  // namespace
}  // namespace orv
