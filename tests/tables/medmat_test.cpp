// The drug and material register and the Brasindice lookup: the link's 12 characters, the product's own codes
// kept, the lookup's two options with a quote, its "Ok" on an empty list, and the product opened by its code.
#include <gtest/gtest.h>

#include "platform/web/form.h"
#include "shell/u_sessao.h"
#include "tables/f_medmat.h"
#include "tables/f_pesq_brasindice.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// Opens the drug register for the product `produto` whose description is `nome`, as the price form does.
class TfrmChamaMedMat : public web::Form {
 public:
  // Stands in for the price form: two edits supply what the caller would know, and the label keeps
  // the result of the modal call.
  TfrmChamaMedMat() : web::Form("frmChamaMedMat") {
    edProduto = Add<web::Edit>("edProduto");
    edDescricao = Add<web::Edit>("edDescricao");
    lblResultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnAbre", "Abre")->OnClick = [this] {
      TfrmMedMat& f = frmMedMat();
      // Type, name and code are set before the form is shown. The name alone is ambiguous, as
      // "DIPIRONA 500MG" also occurs in the description of 00005; `Produto` settles which record
      // is meant.
      f.cbTipo->SetItemIndex(0);
      f.edNome->SetText(edDescricao->Text());
      f.Produto = edProduto->Text();
      // The tag has to be in place before `ShowModal` and cleared after it, because "btnAbreLista"
      // shows the same form and would otherwise find it still in the one-product mode.
      f.SetTag(kTagInsercaoRapida);
      lblResultado->SetCaption(std::to_string(f.ShowModal()));
      f.SetTag(0);
    };
    Add<web::Button>("btnAbreLista", "Lista")->OnClick = [] { frmMedMat().Show(); };
  }
  web::Edit *edProduto, *edDescricao;
  web::Label* lblResultado;
};

// Two medicines share the beginning of their description and one product is a material, so a
// search by text or by type that is too wide returns a row too many. Product 00010 has a TISS code
// but no TUSS code, which gives the link both cases to handle.
class CadastroMedMat : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO CADEST (CADPRO, DISC1, TIPOPRO, CD_CADEST_TISS) VALUES ('00010', 'DIPIRONA 500MG', 'P', "
             "'TISS0001')",
             "INSERT INTO CADEST (CADPRO, DISC1, TIPOPRO) VALUES ('00005', 'DIPIRONA 500MG GOTAS', 'P')",
             "INSERT INTO CADEST (CADPRO, DISC1, TIPOPRO) VALUES ('00020', 'SERINGA 5ML', 'M')",
             "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, DE_LABO, QTD_EMB, VALOR_UNT, CD_TISS, "
             "CD_TUSS) VALUES ('12345', '678', '0001', 'DIPIRONA SODICA', 'LAB A', 10, '1.25', 'T900', 'U900')",
             "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, DE_LABO) "
             "VALUES ('22222', '111', '0002', 'SORO D''AGUA', 'LAB B')",
             "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, DE_LABO) "
             "VALUES ('33333', '111', '0003', 'AGUA DESTILADA', 'LAB B')",
         })
      b_.Executa(sql);
  }
  std::unique_ptr<TestClient> Abre() {
    return b_.Abre("1", [] {
      auto f = std::make_unique<TfrmChamaMedMat>();
      return std::unique_ptr<web::Form>(std::move(f));
    });
  }
  BancosTabelas b_;
};

// Follows one product through the whole path: opened by code, linked to a Brasindice row, refused
// once for an empty description, then saved and closed.
TEST_F(CadastroMedMat, OpenedForOneProductItAltersThatProductAndLinksABrasindiceRow) {
  auto c = Abre();
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
  Clica(*c, "btnAbre", {{"edProduto", "00010"}, {"edDescricao", "DIPIRONA 500MG"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeDISC1"); }));
  EXPECT_EQ(c->Text("dbeCADPRO"), "00010") << "not 00005, whose description contains the same text";
  // No "disabled" property at all means the field can be edited at once, without a click on an
  // edit button.
  EXPECT_EQ(c->Prop("dbeDISC1", "disabled"), nullptr);
  EXPECT_EQ(c->Prop("btnIncluir", "hidden"), true);

  Clica(*c, "btnBusca_Brasindice");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("cbOpcao"); }));
  struct Caso {
    std::string opcao, texto;
    Linhas achados;
  };
  // "Começando" matches the start and "Contendo" any position, so AGUA finds one row and then two.
  // The quote must be taken as text: D'AGUA is found inside SORO D'AGUA, but no description starts
  // with it, which gives the empty list needed for the "Ok" check.
  const Caso casos[] = {
      {"Começando", "AGUA", {"AGUA DESTILADA"}},
      {"Contendo", "AGUA", {"AGUA DESTILADA", "SORO D'AGUA"}},
      {"Contendo", "D'AGUA", {"SORO D'AGUA"}},
      {"Começando", "D'AGUA", {}},
  };
  for (const Caso& k : casos) {
    c->Change("cbOpcao", k.opcao);
    // Enter in the edit: the register behind the dialog has a "Pesquisa" button of the same name.
    c->Send(c->Id("edConteudo"), "enter", k.texto);
    c->WaitIdle();
    EXPECT_EQ(Coluna(*c, []() -> data::TClientDataSet& { return frmPesq_Brasindice().cdsPesquisa; }, "DE_MEDI"),
              k.achados)
        << k.opcao << " " << k.texto;
    // "Ok" must be disabled exactly when the list is empty, so that a link cannot be taken from no
    // row.
    EXPECT_EQ(c->Prop("btnok", "disabled") == true, k.achados.empty()) << k.opcao << " " << k.texto;
  }
  // The last case left the list empty and "Ok" disabled, so a new search is needed before a row
  // can be chosen.
  c->Change("cbOpcao", "Começando");
  c->Send(c->Id("edConteudo"), "enter", "DIPIRONA");
  c->WaitIdle();
  Clica(*c, "btnok");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("cbOpcao"); }));
  // Laboratory 678, medicine 12345 and presentation 0001 joined in that order give the 12
  // characters.
  EXPECT_EQ(c->Text("dbeBRASINDICE"), "678123450001");
  EXPECT_EQ(c->Text("dbeDE_MEDI"), "DIPIRONA SODICA");
  EXPECT_EQ(c->Text("dbeCD_CADEST_TISS"), "TISS0001") << "the product's own TISS code stays";
  EXPECT_EQ(c->Text("dbeCD_CADEST_TUSS"), "U900") << "an empty TUSS code takes the row's";

  Clica(*c, "btnSalvar", {{"dbeDISC1", ""}});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "A descrição do produto é obrigatória!");
  ASSERT_TRUE(c->Has("dbeDISC1")) << "a refused save keeps the form open";
  c->Change("dbeDISC1", "DIPIRONA 500MG COMPRIMIDO");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("dbeDISC1"); }));
  // Compares the whole table, so a change to one of the other two products would show too. Empty
  // places between the bars are columns with no value.
  EXPECT_EQ(b_.Linhas("SELECT CADPRO, DISC1, BRASINDICE, CD_CADEST_TISS, CD_CADEST_TUSS FROM CADEST ORDER BY 1"),
            (Linhas{"00005|DIPIRONA 500MG GOTAS|||", "00010|DIPIRONA 500MG COMPRIMIDO|678123450001|TISS0001|U900",
                    "00020|SERINGA 5ML|||"}));
}

TEST_F(CadastroMedMat, TheListShowsTheChosenTypeWithoutInsert) {
  auto c = Abre();
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbreLista"); }));
  Clica(*c, "btnAbreLista");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("cbTipo"); }));
  auto lista = [&] { return Coluna(*c, []() -> data::TClientDataSet& { return frmMedMat().cdsLista; }, "CADPRO"); };
  // No type has been chosen yet, and the medicines come up. They are in code order: by description
  // 00010 would come before 00005.
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(lista(), (Linhas{"00005", "00010"}));
  c->Change("cbTipo", "Material");
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(lista(), Linhas{"00020"});
  c->Change("cbTipo", "Medicamento");
  // Lower-case text finds a word at the end of the description, so the name search ignores case
  // and position.
  Clica(*c, "btnPesquisa", {{"edNome", "gotas"}});
  EXPECT_EQ(lista(), Linhas{"00005"});
}

}  // namespace
}  // namespace orv
