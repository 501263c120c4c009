// The service/classification search over the SIGTAP pairs of 2025-12: the pairs of a procedure, mixed-case
// descriptions found by upper-case text, an apostrophe, a unit without pairs, the service's description,
// the unit's enabled pairs and the preferences kept per user.
#include <gtest/gtest.h>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tables/f_pesquisa_servico_classificacao.h"
#include "tests/hospital/aih_teste.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Opens the search with the procedure typed in edProcedimento and the service in edServico.
class TfrmAbreServico : public web::Form {
 public:
  TfrmAbreServico() : Form("frmAbreServico") {
    SetCaption("Serviços");
    auto* procedimento = Add<web::Edit>("edProcedimento");
    auto* servico = Add<web::Edit>("edServico");
    Add<web::Button>("btnAbre", "Abrir")->OnClick = [procedimento, servico] {
      TfrmPesq_Servico_Classificacao& f = frmPesq_Servico_Classificacao();
      f.Procedimento = procedimento->Text();
      f.Servico = servico->Text();
      f.ShowModal();
    };
  }
};

class ServicoClassificacao : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string motivo;
    if (BancosTabelas* b = test::BancosAIH(motivo)) {
      // The import stores its descriptions in capitals; a mixed-case one with an apostrophe, as typed elsewhere.
      b->Executa("INSERT INTO TU_SERV_CLASS (CD_SERVICO, CD_CLASS, DE_CLASS) VALUES ('131', '099', "
                 "'Exame d''agua em oftalmologia')");
      for (const char* par : {"'131', '001'", "'132', '005'"})
        b->Executa(std::string("INSERT INTO CADUNI_SERV_CLASS (CD_UNIDADE, CD_SERVICO, CD_CLASS) VALUES (1, ") + par +
                   ")");
    }
  }
  void SetUp() override {
    std::string motivo;
    b_ = test::BancosAIH(motivo);
    if (!b_) GTEST_SKIP() << motivo;
  }
  // A session of user `usuario` on `unidade` showing the search.
  std::unique_ptr<TestClient> Abre(const std::string& usuario, int unidade, const std::string& procedimento = "",
                                   const std::string& servico = "") {
    auto c = b_->Abre(usuario, [] { return std::make_unique<TfrmAbreServico>(); });
    c->Run([unidade] { dm().AbreUnidadeAtual(unidade); });
    Clica(*c, "btnAbre", {{"edProcedimento", procedimento}, {"edServico", servico}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("frmPesq_Servico_Classificacao"); }));
    c->WaitIdle();
    return c;
  }
  static Lista Pares(TestClient& c) {
    Lista v;
    c.Run([&] {
      data::TClientDataSet& l = frmPesq_Servico_Classificacao().cdsPesquisa;
      if (!l.Active()) return;
      for (l.First(); !l.Eof(); l.Next())
        v.push_back(l.FieldByName("CD_SERVICO").AsString() + "|" + l.FieldByName("CD_CLASS").AsString() + "|" +
                    l.FieldByName("DE_CLASS").AsString());
    });
    return v;
  }
  static bool Marcado(TestClient& c) {
    bool m = false;
    c.Run([&] { m = frmPesq_Servico_Classificacao().chHabilitados->Checked(); });
    return m;
  }
  static void Pesquisa(TestClient& c, const std::string& campo, const std::string& opcao, const std::string& texto) {
    c.Run([&] {
      TfrmPesq_Servico_Classificacao& f = frmPesq_Servico_Classificacao();
      f.cmbCampo->SetItemIndex(campo == "Serviço" ? 0 : 1);
      f.cmbOpcao->SetItemIndex(opcao == "Começando" ? 0 : 1);
    });
    Clica(c, "btnPesquisa", {{"edConteudo", texto}});
  }

  BancosTabelas* b_ = nullptr;
};

TEST_F(ServicoClassificacao, SearchesOverTheUnifiedPairs) {
  struct Caso {
    const char* nome;
    std::string procedimento, campo, opcao, texto;
    Lista contem;    // rows the list must hold
    Lista exatos;    // when given, the whole list
    std::string so_servico;  // every row of this service
  } casos[] = {
      {"the three pairs of 0201010240", "0201010240", "Classificação", "Começando", "", {},
       {"131|001|DIAGNOSTICO EM OFTALMOLOGIA", "132|001|ONCOLOGIA PEDIATRICA", "132|005|ONCOLOGIA CIRURGICA"}, ""},
      {"upper-case text, mixed-case description", "", "Classificação", "Contendo", "OFTALMO",
       {"131|001|DIAGNOSTICO EM OFTALMOLOGIA", "131|099|Exame d'agua em oftalmologia"}, {}, ""},
      {"an apostrophe", "", "Classificação", "Contendo", "D'AGUA", {}, {"131|099|Exame d'agua em oftalmologia"}, ""},
      {"the service's description", "", "Serviço", "Contendo", "ONCOLOGIA", {"132|001|ONCOLOGIA PEDIATRICA"}, {},
       "132"},
      {"a procedure and a text", "0201010240", "Classificação", "Começando", "ONCO", {},
       {"132|001|ONCOLOGIA PEDIATRICA", "132|005|ONCOLOGIA CIRURGICA"}, ""},
  };
  // Unticked, the opening lists every pair of the unified table.
  auto c = Abre("1", 2);
  EXPECT_FALSE(Marcado(*c));
  EXPECT_EQ(Pares(*c).size(), 433u);
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    c->Run([&] { frmPesq_Servico_Classificacao().Procedimento = k.procedimento; });
    Pesquisa(*c, k.campo, k.opcao, k.texto);
    const Lista pares = Pares(*c);
    if (!k.exatos.empty()) {
      EXPECT_EQ(pares, k.exatos);
    }
    for (const std::string& p : k.contem) EXPECT_NE(std::find(pares.begin(), pares.end(), p), pares.end()) << p;
    if (!k.so_servico.empty()) {
      ASSERT_FALSE(pares.empty());
      for (const std::string& p : pares) EXPECT_EQ(p.substr(0, 3), k.so_servico) << p;
    }
  }
  Clica(*c, "btncancel");
}

TEST_F(ServicoClassificacao, TheUnitsPairsAndThePreferencesComeBack) {
  {
    auto c = Abre("1", 1);
    EXPECT_FALSE(Marcado(*c));
    c->Run([] {
      TfrmPesq_Servico_Classificacao& f = frmPesq_Servico_Classificacao();
      f.chHabilitados->SetChecked(true);
    });
    Pesquisa(*c, "Classificação", "Contendo", "");
    EXPECT_EQ(Pares(*c), (Lista{"131|001|DIAGNOSTICO EM OFTALMOLOGIA", "132|005|ONCOLOGIA CIRURGICA"}));
    Clica(*c, "btncancel");
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("frmPesq_Servico_Classificacao"); }));
  }
  {
    // Opened again, the box ticked runs the unit's search at once.
    auto c = Abre("1", 1);
    EXPECT_TRUE(Marcado(*c));
    Lista escolhas;
    c->Run([&] {
      TfrmPesq_Servico_Classificacao& f = frmPesq_Servico_Classificacao();
      escolhas = {f.cmbCampo->Text(), f.cmbOpcao->Text()};
    });
    EXPECT_EQ(escolhas, (Lista{"Classificação", "Contendo"}));
    EXPECT_EQ(c->Text("pnRecNo"), "1/2");
    EXPECT_EQ(Pares(*c), (Lista{"131|001|DIAGNOSTICO EM OFTALMOLOGIA", "132|005|ONCOLOGIA CIRURGICA"}));
    Clica(*c, "btnok");
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("frmPesq_Servico_Classificacao"); }));
  }
  {
    // The same preferences on a unit without pairs: the box goes unticked, the list stays empty.
    auto c = Abre("1", 2);
    EXPECT_FALSE(Marcado(*c));
    EXPECT_EQ(Pares(*c), Lista{});
  }
}

}  // namespace
}  // namespace orv
