// The product search of the insurer account through the session: the caller's type and active filter, the
// working unit's stock, the six search choices with bound values, and the filters kept per user.
#include <gtest/gtest.h>

#include "insurer/f_pesq_produto_generica.h"
#include "platform/web/controls.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Shows the search with the caller's fields typed in edAtivos and edTipo; lblResultado: the chosen CADPRO.
class TfrmAbrePesquisa : public web::Form {
 public:
  TfrmAbrePesquisa() : Form("frmAbrePesquisa") {
    SetCaption("Produtos");
    auto* ativos = Add<web::Edit>("edAtivos");
    auto* tipo = Add<web::Edit>("edTipo");
    auto* resultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnAbre", "Abrir")->OnClick = [=] {
      resultado->SetCaption("aberto");
      TfrmPesq_Produto_Generica& f = frmPesq_Produto_Generica();
      f.vSomenteAtivos = ativos->Text();
      f.vTipoProduto = tipo->Text();
      const bool ok = f.ShowModal() == web::mrOk;
      resultado->SetCaption(ok ? f.cdsPesquisa.FieldByName("CADPRO").AsString() : "cancelado");
    };
  }
};

// A1 and A2 (inactive) are drugs with stock in unit 1; D1 a drug of list B1 without a stock row; M1 a material
// whose stock row in unit 1 never had an entry; MX a compounded material with stock in unit 2 only.
const char* const kDadosPesqProdutoGenericaTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'UNIDADE DOIS')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (2, 'OUTRO') MATCHING (CODIGO)",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (3, 'TERCEIRO') MATCHING (CODIGO)",
    "INSERT INTO PSICOTROPICO (CD_PSICO, DE_PSICO) VALUES (1, 'B1 PSICOTROPICOS')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, DISCR1, APDOS, TIPOPRO, FLG_ATIVO) "
    "VALUES ('A1', '101', 'AMOXICILINA 500', 'ANTIBIOTICO ORAL', 'CAPSULA', 'P', 'T')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO) VALUES ('A2', '1010', 'AMOXICILINA VELHA', 'P', 'F')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, APDOS, TIPOPRO, FLG_ATIVO, CD_PSICO) "
    "VALUES ('D1', '102', 'DIAZEPAM', 'COMPRIMIDO', 'P', 'T', 1)",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO) VALUES ('M1', '201', 'SERINGA', 'M', 'T')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, TIPOPRO, FLG_ATIVO, FLG_MANIPULADO) "
    "VALUES ('MX', '202', 'POMADA MANIPULADA', 'M', 'T', 'T')",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUNVEN) VALUES (1, 'A1', 10, 4, 2.00)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3) VALUES (1, 'A2', 5, 5)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3) VALUES (1, 'M1', 0, 0)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3) VALUES (2, 'MX', 3, 3)",
    "INSERT INTO CADEST_CODBAR (CODIGO_BARRA, CADPRO) VALUES ('7891', 'A1')",
    "INSERT INTO CADEST_CODBAR (CODIGO_BARRA, CADPRO) VALUES ('7892', 'A1')",
};

class PesqProdutoGenerica : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosPesqProdutoGenericaTest) b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  std::unique_ptr<TestClient> Abre(const std::string& usuario, const std::string& ativos, const std::string& tipo) {
    auto c = b_->Abre(usuario, [] { return std::make_unique<TfrmAbrePesquisa>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edAtivos", ativos}, {"edTipo", tipo}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnPesquisa"); }));
    return c;
  }
  // Chooses the filters on the session's worker, then searches `texto`; the CADPRO listed.
  static Lista Busca(TestClient& c, int campo, int opcao, int tipo, bool unidade, const std::string& texto) {
    c.Run([&] {
      TfrmPesq_Produto_Generica& f = frmPesq_Produto_Generica();
      f.cmbCampo->SetItemIndex(campo);
      f.cmbOpcao->SetItemIndex(opcao);
      f.cmbTipo->SetItemIndex(tipo);
      f.chUNIDADE->SetChecked(unidade);
    });
    Clica(c, "btnPesquisa", {{"edConteudo", texto}});
    return test::Coluna(c, [&]() -> TClientDataSet& { return frmPesq_Produto_Generica().cdsPesquisa; }, "CADPRO");
  }
  static Lista Filtros(TestClient& c) {
    Lista r;
    c.Run([&] {
      TfrmPesq_Produto_Generica& f = frmPesq_Produto_Generica();
      r = {std::to_string(f.cmbCampo->ItemIndex()), std::to_string(f.cmbOpcao->ItemIndex()),
           std::to_string(f.cmbTipo->ItemIndex()), f.chUNIDADE->Checked() ? "unidade" : "todas"};
    });
    return r;
  }
  static void Fecha(TestClient& c, const char* botao) {
    Clica(c, botao);
    ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblResultado") != "aberto"; }));
  }

  static BancosTabelas* b_;
};
BancosTabelas* PesqProdutoGenerica::b_ = nullptr;

TEST_F(PesqProdutoGenerica, SearchChoicesTypeActiveAndUnitFilters) {
  auto c = Abre("3", "", "");
  enum { Nome, Apresentacao, Id, ListaPsico, Barras, Detalhado };
  struct Caso {
    const char* nome;
    int campo, opcao, tipo;
    bool unidade;
    const char* texto;
    Lista esperado;  // by DISC1
  };
  const Caso casos[] = {
      {"nome começando, da unidade", Nome, 0, 0, true, "amox", {"A1", "A2"}},
      {"nome contendo, todas", Nome, 1, 0, false, "ICILINA", {"A1", "A2"}},
      {"sem estoque ou sem entradas fora da unidade", Nome, 0, 0, true, "", {"A1", "A2"}},
      {"todos os produtos", Nome, 0, 0, false, "", {"A1", "A2", "D1", "MX", "M1"}},
      {"materiais", Nome, 0, 2, false, "", {"MX", "M1"}},
      {"outros", Nome, 0, 3, false, "", {}},
      {"apresentação", Apresentacao, 0, 0, false, "COMP", {"D1"}},
      {"lista", ListaPsico, 1, 0, false, "PSICO", {"D1"}},
      {"barras, qualquer um", Barras, 0, 0, false, "7892", {"A1"}},
      {"barras exato", Barras, 0, 0, false, "789", {}},
      {"detalhado", Detalhado, 1, 0, false, "ORAL", {"A1"}},
      {"id", Id, 0, 0, false, "101", {"A1"}},
      // A pattern character is no wildcard for the identifier, nor a quote a break in the text.
      {"id sem curinga", Id, 1, 0, false, "10%1", {"A1"}},
      {"nome com aspas", Nome, 1, 0, false, "A' OR '1'='1", {}},
  };
  for (const Caso& k : casos) EXPECT_EQ(Busca(*c, k.campo, k.opcao, k.tipo, k.unidade, k.texto), k.esperado) << k.nome;

  // "ID" keeps the typed digits only; a text without digits finds nothing and leaves "Ok" off.
  EXPECT_EQ(Busca(*c, Id, 0, 0, false, "a1b01"), Lista{"A1"});
  EXPECT_EQ(c->Text("edConteudo"), "101");
  EXPECT_EQ(c->Text("pnRecNo"), "1/1");
  EXPECT_NE(c->Prop("btnok", "disabled"), true);
  EXPECT_EQ(Busca(*c, Id, 0, 0, false, "abc"), Lista{});
  EXPECT_EQ(c->Text("edConteudo"), "");
  EXPECT_EQ(c->Prop("btnok", "disabled"), true);

  // The compounded product is drawn white on navy, the others in the default colours.
  Lista cores;
  Busca(*c, Nome, 0, 2, false, "");
  c->Run([&] {
    TfrmPesq_Produto_Generica& f = frmPesq_Produto_Generica();
    for (f.cdsPesquisa.First(); !f.cdsPesquisa.Eof(); f.cdsPesquisa.Next()) {
      int fundo = -1, fonte = -1;
      f.dbgLista->OnRowColor(f.cdsPesquisa, fundo, fonte);
      cores.push_back(f.cdsPesquisa.FieldByName("CADPRO").AsString() + " " + std::to_string(fundo) + " " +
                      std::to_string(fonte));
    }
  });
  EXPECT_EQ(cores, (Lista{"MX 8388608 16777215", "M1 -1 -1"}));
  Fecha(*c, "btncancel");
  EXPECT_EQ(c->Text("lblResultado"), "cancelado");
}

TEST_F(PesqProdutoGenerica, CallerPresetsTheTypeAndActivesAndFiltersAreKeptPerUser) {
  {
    auto c = Abre("1", "", "");
    EXPECT_EQ(Filtros(*c), (Lista{"0", "0", "0", "unidade"}));  // the defaults
    Busca(*c, 2, 1, 2, false, "");
    Fecha(*c, "btncancel");
  }
  {
    // A drug launch: drugs whatever type was stored, active ones only; the other filters as stored.
    auto c = Abre("1", "T", "P");
    EXPECT_EQ(Filtros(*c), (Lista{"2", "1", "1", "todas"}));
    c->Run([] { frmPesq_Produto_Generica().cmbCampo->SetItemIndex(0); });
    Clica(*c, "btnPesquisa", {{"edConteudo", ""}});
    EXPECT_EQ(test::Coluna(*c, [&]() -> TClientDataSet& { return frmPesq_Produto_Generica().cdsPesquisa; },
                           "CADPRO"),
              (Lista{"A1", "D1"}));
    // Ok hands the current row to the caller.
    Fecha(*c, "btnok");
    EXPECT_EQ(c->Text("lblResultado"), "A1");
  }
  {
    auto c = Abre("2", "", "M");
    EXPECT_EQ(Filtros(*c), (Lista{"0", "0", "2", "unidade"}));  // another user keeps the defaults
    Fecha(*c, "btncancel");
  }
}

}  // namespace
}  // namespace orv
