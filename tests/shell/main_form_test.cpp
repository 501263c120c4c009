#include <gtest/gtest.h>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "shell/u_admissao.h"
#include "shell/u_configura_form.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;
using web::test::TestClient;

// The real session factory on the demo databases, driven through the protocol.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Main, true);
    log_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Log);
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
  }

  std::unique_ptr<TestClient> Abre(int usuario) {
    web::QueryParams query{{"user", ParametroUsuario(config_, usuario)}};
    return std::make_unique<TestClient>(FabricaSessoes(config_), query);
  }

  std::vector<std::string> Log() {
    auto att = log_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, "SELECT LOG FROM LOG WHERE ACAO = 'MSG' ORDER BY ID");
    st->Open(*tx);
    std::vector<std::string> out;
    while (st->Fetch()) out.push_back(st->GetText(0));
    return out;
  }

  bool Mostra(TestClient& c, const std::string& nome, const std::string& texto) {
    return c.WaitFor([&] { return c.Text(nome) == texto; }, std::chrono::milliseconds(5000));
  }

  std::unique_ptr<TestDatabase> main_, log_;
  Configuracao config_;
};

TEST_F(MainFormTest, ChoosingAndChangingTheUnitLogsOnlyWhatWasChosen) {
  auto c = Abre(1);
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgUnidades"); }, std::chrono::milliseconds(5000)))
      << "two units: the chooser opens";
  // The list is in name order: the second row is the outpatient unit.
  c->Send(c->Id("dbgUnidades"), "rowclick", "2");
  c->Click("btnOk");
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  EXPECT_EQ(c->Text("lblCNES"), "9990022");
  EXPECT_EQ(c->Text("lblUsuario"), "Usuário: Administrador do Sistema");
  EXPECT_EQ(Log(), std::vector<std::string>{"ENTROU NO MÓDULO OVLU (Web) -> 2-UBS JARDIM DAS FLORES (Web)"});

  // A change cancelled keeps the unit and writes nothing.
  c->Click("btnMudanca_Unidade");
  ASSERT_TRUE(c->WaitIdle());
  c->Click("btnCancelar");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(c->Text("lblNomeUnidade"), "UBS JARDIM DAS FLORES");
  EXPECT_EQ(Log().size(), 1u);

  // A change confirmed logs leaving the old unit, then entering the new one.
  c->Click("btnMudanca_Unidade");
  ASSERT_TRUE(c->WaitIdle());
  c->Send(c->Id("dbgUnidades"), "rowclick", "1");
  c->Click("btnOk");
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "HOSPITAL MUNICIPAL SÃO JOSÉ"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"ENTROU NO MÓDULO OVLU (Web) -> 2-UBS JARDIM DAS FLORES (Web)",
                                             "SAIU DO MÓDULO OVLU (Web) -> 2-UBS JARDIM DAS FLORES (Web)",
                                             "ENTROU NO MÓDULO OVLU (Web) -> 1-HOSPITAL MUNICIPAL SÃO JOSÉ (Web)"}));
}

TEST_F(MainFormTest, ASingleUnitIsTakenWithoutTheChooser) {
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  EXPECT_FALSE(c->Has("dbgUnidades"));
  EXPECT_TRUE(Log().empty()) << "no entry is written without the chooser";
  EXPECT_EQ(c->Text("lblCargo").rfind("Cargo: ", 0), 0u);
}

TEST_F(MainFormTest, TheVersionLineAndTheAlwaysShownActions) {
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  EXPECT_EQ(c->Text("lblVersion").rfind("Versão: ", 0), 0u);
  EXPECT_NE(c->Text("lblVersion").find(" - Framework: "), std::string::npos);
}

TEST_F(MainFormTest, ThePublicationRowFollowsTheInstallationAndTheUser) {
  test::TempDir pasta("orv-qtrm");
  config_.pasta = pasta.path();
  {
    auto c = Abre(4);
    ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
    EXPECT_EQ(c->Prop("ckQTRM", "hidden"), true) << "no integration configured";
  }
  test::WriteFile(pasta / "Config.ini", "[QTRM]\nWS=http://controle/ws\nINTEGRADO=S\n");
  {
    auto c = Abre(4);
    ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
    EXPECT_EQ(c->Prop("ckQTRM", "hidden"), true) << "the user may not publish";
  }
  auto att = main_->Open();
  auto tx = att->Start();
  att->Execute(*tx, "UPDATE USUARIOS SET PERMITE_PUBLICAR_REL = 'S' WHERE CODIGO = 4");
  tx->Commit();
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  EXPECT_TRUE(c->Prop("ckQTRM", "hidden").is_null());
}

TEST_F(MainFormTest, InstitutionSwitchesAndTheStockUnit) {
  {
    auto c = Abre(4);
    ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
    ChavesInstituicao ovlu;
    c->Run([&] { ovlu = SessaoAtual().chaves; });
    EXPECT_FALSE(ovlu.vBloquearCompFechada);
    EXPECT_FALSE(ovlu.vValidarLotacao);
    EXPECT_FALSE(ovlu.vVerificarCnsBpi);
    EXPECT_EQ(ovlu.Unidade_Estoque, 2) << "no stock unit configured: the working unit";
  }
  auto att = main_->Open();
  auto tx = att->Start();
  att->Execute(*tx,
               "UPDATE DADOSMUNICIPIOS SET FLG_BLOQUEIO_COMPETENCIA = 'S', FLG_VALIDAR_LOTACAO = '', "
               "FLG_CNS_BPI = 'S', CD_UNIDADE_ESTOQUE = 1 WHERE CONT = 1");
  tx->Commit();
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  ChavesInstituicao ovlu;
  c->Run([&] { ovlu = SessaoAtual().chaves; });
  EXPECT_TRUE(ovlu.vBloquearCompFechada);
  EXPECT_FALSE(ovlu.vValidarLotacao) << "an empty switch counts as off";
  EXPECT_TRUE(ovlu.vVerificarCnsBpi);
  EXPECT_EQ(ovlu.Unidade_Estoque, 1);
}

TEST_F(MainFormTest, ScreenRightsShowTheFormsButtons) {
  auto c = Abre(4);
  ASSERT_TRUE(Mostra(*c, "lblNomeUnidade", "UBS JARDIM DAS FLORES"));
  std::vector<bool> visiveis;
  c->Run([&] {
    web::Form f("frmTeste");
    auto* inc = f.Add<web::Button>("btnIncluir", "Incluir");
    auto* alt = f.Add<web::Button>("btnAlterar", "Alterar");
    auto* exc = f.Add<web::Button>("btnExcluir", "Excluir");
    ConfiguraFormulario(&f, "f_procedimentos");  // the profile's row: INC N, ALT S, EXC N
    visiveis = {inc->Visible(), alt->Visible(), exc->Visible()};
    ConfiguraFormulario(&f, "OPCAO_SEM_LINHA");
    visiveis.push_back(alt->Visible());
  });
  EXPECT_EQ(visiveis, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace orv
