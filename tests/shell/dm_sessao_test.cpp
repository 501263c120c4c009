/*
 * Checks the session side of Tdm against real main and log databases: the hourly settings read,
 * the unit header lines, menu and screen rights, and stored preferences. The two databases are
 * made once and shared by the suite, while each test gets a new Tdm, so module state starts afresh
 * but saved rows stay for the tests that follow. Apart from preferences the tests insert nothing,
 * so the unit, users and rights they name must already be in the main database.
 */
#include <gtest/gtest.h>

#include "shell/u_dm_principal.h"
#include "shell/u_permissoes.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;

class DmSessaoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    mm_.US_LOGIN = "ADMIN";
    mm_.US_CODIGO = "1";
    dm_ = std::make_unique<Tdm>(mm_, config_);
  }
  // Counts over an attachment and transaction of its own, apart from the module's. The result of
  // Fetch is not looked at, so the query must return a row, as COUNT(*) does even on an empty
  // table.
  int64_t Conta(const std::string& sql) {
    auto att = main_->Open();
    auto tx = att->Start();
    auto st = att->Prepare(*tx, sql);
    st->Open(*tx);
    st->Fetch();
    return st->GetInt(0);
  }
  static TestDatabase* main_;
  static TestDatabase* log_;
  Configuracao config_;
  TuMM mm_;
  std::unique_ptr<Tdm> dm_;
};
TestDatabase* DmSessaoTest::main_ = nullptr;
TestDatabase* DmSessaoTest::log_ = nullptr;

TEST_F(DmSessaoTest, SettingsAreReadAtMostOnceAnHour) {
  DateTime agora = DateTime::Now();
  // The lambda holds agora by reference, so assigning to agora moves the module's clock.
  dm_->Relogio = [&] { return agora; };
  dm_->AtualizaParametros();
  ASSERT_TRUE(dm_->cdsConf.Active());
  EXPECT_EQ(dm_->cdsConf.FieldByName("CONT").AsInteger(), 1);
  DateTime primeira = dm_->CarregouParametros;
  agora = agora.AddSeconds(3599);
  dm_->AtualizaParametros();
  EXPECT_EQ(dm_->CarregouParametros, primeira) << "within the hour: not read again";
  // Counted from the first read, not from the last call: 3599 seconds had passed at the second
  // call, 3601 at this one.
  agora = primeira.AddSeconds(3601);
  dm_->AtualizaParametros();
  EXPECT_EQ(dm_->CarregouParametros, agora) << "60 minutes and one second later: read again";
}

TEST_F(DmSessaoTest, WorkingUnitHeaderLines) {
  dm_->AbreUnidadeAtual(1);
  ASSERT_EQ(dm_->cdsUA.RecordCount(), 1);
  auto& ua = dm_->cdsUA;
  const std::string nome = ua.FieldByName("NOMEFANTASIA").AsString();
  EXPECT_EQ(ua.FieldByName("CAB_OPERACIONAL").AsString(),
            nome + " / " + ua.FieldByName("MUNICIPIO").AsString() + "-" + ua.FieldByName("UF").AsString());
  EXPECT_EQ(ua.FieldByName("CAB3").AsString(),
            "CNPJ: " + ua.FieldByName("CGC").AsString() + "  Fone: " + ua.FieldByName("TEL").AsString());
  // A find result of 0 means CAB1 starts with LOGRADOURO and a comma; the rest of the line is left
  // open.
  EXPECT_EQ(ua.FieldByName("CAB1").AsString().find(ua.FieldByName("LOGRADOURO").AsString() + ", "), 0u);
  EXPECT_EQ(ua.FieldByName("CAB4").Size, 300);
}

// Every action starts hidden, so a visible one was made so by AplicaPermissoesMenu. That call
// changes the list in place, hence a new list for each case.
std::vector<AcaoPermissao> AcoesSessaoTest() {
  std::vector<AcaoPermissao> a;
  for (const char* n : {"acSobre", "acLogout", "F_Convenios", "F_Procedimentos", "F_Competencia", "F_Resumo_BPA",
                        "F_Tiss", "F_Usuario"})
    a.push_back({n, 0, false});
  return a;
}

std::vector<std::string> VisiveisSessaoTest(const std::vector<AcaoPermissao>& acoes) {
  std::vector<std::string> v;
  for (const auto& a : acoes)
    if (a.visivel) v.push_back(a.nome);
  return v;
}

TEST_F(DmSessaoTest, PermissionsOfProfilesAndUsers) {
  std::vector<EntradaMenu> menus;
  auto acoes = AcoesSessaoTest();
  dm_->AplicaPermissoesMenu(acoes, menus, 1, "OVLU");
  EXPECT_EQ(VisiveisSessaoTest(acoes).size(), acoes.size())
      << "a profile without rows for the module sees every action";

  acoes = AcoesSessaoTest();
  // Profile 4 has rows for OVLU: of the eight actions, F_Tiss and F_Usuario stay hidden.
  dm_->AplicaPermissoesMenu(acoes, menus, 4, "OVLU");
  EXPECT_EQ(VisiveisSessaoTest(acoes), (std::vector<std::string>{"acSobre", "acLogout", "F_Convenios",
                                                                 "F_Procedimentos", "F_Competencia", "F_Resumo_BPA"}));
  acoes = AcoesSessaoTest();
  dm_->AplicaPermissoesMenu(acoes, menus, 4, "OUTRO");
  EXPECT_EQ(VisiveisSessaoTest(acoes).size(), acoes.size()) << "rows of another module do not count";

  acoes = AcoesSessaoTest();
  // Set to true first, so that false afterwards shows the call itself wrote the flag.
  dm_->ImportouCEP = true;
  dm_->AplicaPermissoesMenu(acoes, menus, 0, "OVLU");
  EXPECT_EQ(VisiveisSessaoTest(acoes).size(), acoes.size());
  EXPECT_FALSE(dm_->ImportouCEP) << "the demo has no postal codes";
}

TEST_F(DmSessaoTest, PreferencesStoredAndReloaded) {
  dm_->CarregaPreferencias(1, "pesq_cadsocial");
  EXPECT_EQ(dm_->GetPreferencia("Modo", "0"), "0") << "never stored: the default";
  dm_->SetPreferencia("Opcao", "1", 1, "pesq_cadsocial");
  // Option names ignore case: OPCAO replaces the value of Opcao, so three calls leave two rows.
  dm_->SetPreferencia("OPCAO", "2", 1, "pesq_cadsocial");
  dm_->SetPreferencia("Filtro", "JOÃO", 1, "pesq_cadsocial");
  EXPECT_EQ(dm_->GravaPreferencias(), 0);
  EXPECT_FALSE(dm_->cdsPreferencia.Active());
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM USUARIO_PREFERENCIA WHERE TELA = 'PESQ_CADSOCIAL'"), 2)
      << "one row per option, the screen key in upper case";

  // The screen key is looked up in upper case as it was stored, so a lower-case key finds it again.
  dm_->CarregaPreferencias(1, "pesq_cadsocial");
  EXPECT_EQ(dm_->GetPreferencia("opcao", ""), "2");
  EXPECT_EQ(dm_->GetPreferencia("FILTRO", ""), "JOÃO");
  dm_->SetPreferencia("opcao", "3", 1, "pesq_cadsocial");
  EXPECT_EQ(dm_->GravaPreferencias(), 0);
  EXPECT_EQ(Conta("SELECT COUNT(*) FROM USUARIO_PREFERENCIA WHERE VALOR = '3'"), 1);
}

TEST_F(DmSessaoTest, ScreenRights) {
  bool inc = true, alt = true, exc = true;
  EXPECT_FALSE(dm_->DireitosTela(1, "F_Convenios", inc, alt, exc)) << "no row: buttons left as they are";
  EXPECT_TRUE(inc && alt && exc);
  // The profile's row decides for its users, whatever the option's case.
  ASSERT_TRUE(dm_->DireitosTela(4, "f_procedimentos", inc, alt, exc));
  EXPECT_FALSE(inc);
  EXPECT_TRUE(alt);
  EXPECT_FALSE(exc);
  // inc and exc are still false from the row before, so this shows that a row can grant rights as
  // well as withdraw them.
  ASSERT_TRUE(dm_->DireitosTela(4, "F_RESUMO_BPA", inc, alt, exc));
  EXPECT_TRUE(inc && alt && exc);
}

}  // namespace
}  // namespace orv
