// The coefficient register: its search and the quick insert a search dialog's "Novo" opens.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "tables/f_coeficientes.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using web::test::TestClient;

// Drives the coefficient screen through a test client and checks both what it shows and what
// reaches COEFICIENTES. SetUp stores three rows through b_ before a test opens its session. One
// test opens the screen with btnAbreCoe, searches and reads the rows back through Lista; the other
// opens it with btnNovoCoe and follows a refused and then an accepted save in one session.
class CadastroCoeficientes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO COEFICIENTES (CD_COE, DE_COE, ABRV_COE, VALOR_COE) VALUES ('CH', 'FATOR CH', 'CH', 0.5)",
             "INSERT INTO COEFICIENTES (CD_COE, DE_COE, ABRV_COE, VALOR_COE) VALUES ('AA', 'FATOR FILME', 'FI', 12)",
             "INSERT INTO COEFICIENTES (CD_COE, DE_COE, ABRV_COE, VALOR_COE) VALUES ('UCO', 'CUSTO OPERACIONAL', 'UCO', 1)",
         })
      b_.Executa(sql);
  }
  // Reads the server's dataset, so both row order and display format are compared: a stored 0.5
  // comes back as "CH 0,50". An inactive dataset gives an empty list, just like a search without
  // matches.
  static std::vector<std::string> Lista(TestClient& c) {
    std::vector<std::string> out;
    c.Run([&] {
      data::TClientDataSet& l = frmCoeficientes().cdsLista;
      if (!l.Active()) return;
      l.DisableControls();
      for (l.First(); !l.Eof(); l.Next())
        out.push_back(l.FieldByName("CD_COE").AsString() + " " + l.FieldByName("VALOR_COE").DisplayText());
      l.EnableControls();
    });
    return out;
  }
  BancosTabelas b_;
};

TEST_F(CadastroCoeficientes, SearchByDescriptionOrderedByCode) {
  auto c = b_.Abre();
  c->Click("btnAbreCoe");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeCD_COE"); }));
  struct Caso {
    std::string texto;
    std::vector<std::string> esperado;
  };
  // The last case follows a full list, so its empty result also shows that the earlier rows were
  // replaced.
  for (const Caso& k : {Caso{"fator", {"AA 12,00", "CH 0,50"}}, Caso{"", {"AA 12,00", "CH 0,50", "UCO 1,00"}},
                        Caso{"FATOR'", {}}}) {
    Clica(*c, "btnPesquisa", {{"edNome", k.texto}});
    EXPECT_EQ(Lista(*c), k.esperado) << k.texto;
  }
}

TEST_F(CadastroCoeficientes, QuickInsertClosesOnlyAfterASuccessfulSave) {
  auto c = b_.Abre();
  c->Click("btnNovoCoe");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeCD_COE"); }));
  // A code that exists already: the database refuses it and the typed values stay.
  c->Change("dbeCD_COE", "CH");
  c->Change("dbeDE_COE", "REPETIDO");
  c->Change("dbeVALOR_COE", "2");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(c->Text("lblResultado"), "") << "still open";
  EXPECT_EQ(c->Text("dbeDE_COE"), "REPETIDO");
  EXPECT_NE(c->Prop("btnSalvar", "disabled"), true);
  // Only the code changes; the stored REPETIDO and 2.0000 prove that the values typed before the
  // refusal were kept.
  c->Change("dbeCD_COE", "NV");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(c->Text("lblResultado"), "1");
  EXPECT_EQ(b_.Linhas("SELECT DE_COE, VALOR_COE FROM COEFICIENTES WHERE CD_COE = 'NV'"),
            std::vector<std::string>{"REPETIDO|2.0000"});
  EXPECT_EQ(b_.Linhas("SELECT DE_COE FROM COEFICIENTES WHERE CD_COE = 'CH'"), std::vector<std::string>{"FATOR CH"});
}

}  // namespace
}  // namespace orv
