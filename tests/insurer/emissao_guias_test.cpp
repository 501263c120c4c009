// The guide printing menu through the session protocol: each of its five choices opens the registered
// report form of its action with the four filters copied, and the account edits' checks.
#include <gtest/gtest.h>

#include "insurer/f_emissao_guias.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

// What the stand-in report form was given when it showed: "action|edMes|edConvenio|edContaDe|edContaAte|Tag".
std::string g_aberto;

template <const char* Acao>
class TfrmGuiaTeste : public web::Form {
 public:
  TfrmGuiaTeste() : Form("frmGuiaTeste") {
    SetCaption(Acao);
    std::vector<web::Edit*> edits;
    for (const char* e : {"edMes", "edConvenio", "edContaDe", "edContaAte"}) edits.push_back(Add<web::Edit>(e));
    Add<web::Button>("btnFechaGuia", "Fechar")->OnClick = [this] { SetModalResult(web::mrOk); };
    // Recording waits for the show, because the caller can fill the edits and the Tag only after
    // construction. The edit pointers are captured by value, since the local vector is gone by
    // then. With four empty filters the espelho form records "F_Espelho_Conta|||||0".
    OnShow = [this, edits] {
      g_aberto = Acao;
      for (web::Edit* e : edits) g_aberto += "|" + e->Text();
      g_aberto += "|" + std::to_string(Tag());
    };
  }
};

constexpr char kResumo[] = "F_Guia_Resumo_Internacao";
constexpr char kServico[] = "F_Guia_Servico_Profissional";
constexpr char kHonorario[] = "F_Guia_Honorario_Individual";
constexpr char kOutras[] = "F_Guia_Outras_Despesas";
constexpr char kEspelho[] = "F_Espelho_Conta";

class TfrmAbreEmissao : public web::Form {
 public:
  TfrmAbreEmissao() : Form("frmAbreEmissao") {
    SetCaption("Guias");
    auto registro = std::make_shared<TRegistroFormularios>();
    registro->RegistraModal<TfrmGuiaTeste<kResumo>>(kResumo);
    registro->RegistraModal<TfrmGuiaTeste<kServico>>(kServico);
    registro->RegistraModal<TfrmGuiaTeste<kHonorario>>(kHonorario);
    registro->RegistraModal<TfrmGuiaTeste<kOutras>>(kOutras);
    registro->RegistraModal<TfrmGuiaTeste<kEspelho>>(kEspelho);
    // The registry must be in the session before the button below can open the menu, whose choices
    // are looked up there.
    SessaoAtual().formularios = registro;
    Add<web::Button>("btnAbreEmissao", "Abrir")->OnClick = [] { frmEmissao_Guias().ShowModal(); };
  }
};

class EmissaoGuias : public ::testing::Test {
 protected:
  // One database serves all tests of the suite. Account 910 is in unit 1 and 920 in unit 2, so a
  // session in unit 1 has both an own and a foreign account to type.
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : {
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'UNIDADE DOIS')",
             "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, APRESENTACAO) VALUES (910, 1, '03/2025')",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, APRESENTACAO) VALUES (920, 2, '03/2025')",
         })
      b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }
  // Opens a fresh session, sets unit 1 on it before the menu is opened, and returns once the
  // menu's combo has reached the client. The wait uses EXPECT because ASSERT needs a function
  // returning void.
  std::unique_ptr<TestClient> Sessao() {
    auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreEmissao>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbreEmissao");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("cbGuia"); }));
    return c;
  }
  // The account check runs on the exit event, not on the change. Waiting for idle lets its message
  // arrive before the caller counts. A failed ASSERT here leaves only this helper, not the test.
  static void Sai(TestClient& c, const std::string& edit, const std::string& texto) {
    c.Change(edit, texto);
    c.Send(c.Id(edit), "exit");
    ASSERT_TRUE(c.WaitIdle());
  }
  static BancosTabelas* b_;
};
BancosTabelas* EmissaoGuias::b_ = nullptr;

TEST_F(EmissaoGuias, EachChoiceOpensItsFormWithTheFourFilters) {
  auto c = Sessao();
  std::vector<std::string> itens;
  c->Run([&] { itens = frmEmissao_Guias().cbGuia->Items(); });
  EXPECT_EQ(itens, (std::vector<std::string>{"Guia de Resumo da Internação", "Guia de Serviço Profissional/SADT",
                                             "Guia de Honorário Individual", "Guia de Outras Despesas",
                                             "Espelho da Conta"}));
  // Must stay in the order of the combo's items, since the index i picks both the item and the
  // expected action.
  const char* const acoes[] = {kResumo, kServico, kHonorario, kOutras, kEspelho};
  for (int i = 0; i < 5; ++i) {
    c->Run([i] { frmEmissao_Guias().cbGuia->SetItemIndex(i); });
    // Cleared so that the record of the previous choice cannot pass for this one.
    g_aberto.clear();
    Clica(*c, "btnImprimir", {{"edMes", "03/2025"}, {"edConvenio", "7"}, {"edConta", "910"}, {"edConta2", "920"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnFechaGuia"); })) << acoes[i];
    // edConta arrives as edContaDe and edConta2 as edContaAte; the last field is the Tag, left at
    // 0.
    EXPECT_EQ(g_aberto, std::string(acoes[i]) + "|03/2025|7|910|920|0");
    Clica(*c, "btnFechaGuia");
    // Without this wait the next round could find the old form's button and go on before its own
    // form has shown.
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnFechaGuia"); }));
  }
  // Empty filters are copied as they are.
  c->Run([] { frmEmissao_Guias().cbGuia->SetItemIndex(4); });
  Clica(*c, "btnImprimir", {{"edMes", ""}, {"edConvenio", ""}, {"edConta", ""}, {"edConta2", ""}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnFechaGuia"); }));
  EXPECT_EQ(g_aberto, std::string(kEspelho) + "|||||0");
  Clica(*c, "btnFechaGuia");
  // Covers all six prints above, as the messages gather over the whole session.
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
}

TEST_F(EmissaoGuias, AccountEditsAreCheckedWhenLeft) {
  auto c = Sessao();
  struct Caso {
    const char* edit;
    const char* texto;
    const char* mensagem;  // "" none
  };
  // The cases run in order on one menu form: an empty edit passes, "91a" is no number, 99999 is a
  // number without an account, and 920 exists but in the other unit.
  for (const Caso& k : std::vector<Caso>{{"edConta", "", ""},
                                         {"edConta", "91a", "Número da conta inválido!"},
                                         {"edConta2", "99999", "Número da conta não encontrado! Verifique..."},
                                         {"edConta", "910", ""},
                                         {"edConta2", "920", ""}}) {
    // Messages add up over the session, so each case compares with the count taken just before it:
    // a refusal adds exactly one, an accepted text none.
    const size_t antes = MensagensDaSessao(*c).size();
    Sai(*c, k.edit, k.texto);
    if (*k.mensagem) {
      EXPECT_EQ(MensagensDaSessao(*c).size(), antes + 1) << k.texto;
      EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem) << k.texto;
    } else {
      EXPECT_EQ(MensagensDaSessao(*c).size(), antes) << k.texto << ": another unit's account is accepted";
    }
  }
}

}  // namespace
}  // namespace orv
