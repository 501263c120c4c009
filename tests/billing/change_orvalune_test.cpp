// The field-change rules of the billing fields: every lookup row against the schema and on a session, and
// the billing checks of single fields on a real database: the insurer's tables, the CIH table, the CIDs
// of the principal procedure, the service classification, the RAAS flag and the surveillance procedure.
#include <gtest/gtest.h>

#include "billing/u_change_orvalune.h"
#include "billing/u_dm_ovlu.h"
#include "platform/data/errors.h"
#include "tests/shell/regras_busca_teste.h"
#include "tests/shell/sessao_busca.h"

namespace orv {
namespace {

using test::kNuloRegra;
using test::TfrmTesteRegras;
using web::test::TestClient;

Configuracao ConfigDe(const test::TestDatabase& main, const test::TestDatabase& log) {
  Configuracao config;
  config.banco = main.options().location;
  config.usuario = main.options().user;
  config.banco_log = log.options().location;
  return config;
}

// Sessions over a database seeded with one row in every table the lookups read.
class ChangeOrvaluneBuscas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    // The CIH procedure comes from the unified table.
    chaves_ = new std::map<std::string, std::string>(
        test::SemeiaTabelas(*main_, {&TChange_Orvalune::Buscas()}, {{"PROCEDIMENTO.CD_TABELA", "'UNIFICADA'"}}));
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete chaves_;
  }
  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  static std::map<std::string, std::string>* chaves_;
};
test::TestDatabase* ChangeOrvaluneBuscas::main_ = nullptr;
test::TestDatabase* ChangeOrvaluneBuscas::log_ = nullptr;
std::map<std::string, std::string>* ChangeOrvaluneBuscas::chaves_ = nullptr;

TEST_F(ChangeOrvaluneBuscas, EveryLookupPreparesAgainstTheSchema) {
  test::PreparaBuscas(*main_, TChange_Orvalune::Buscas());
}

TEST_F(ChangeOrvaluneBuscas, EveryLookupFillsClearsAndComplainsOnce) {
  TestClient c(test::SessaoBusca(ConfigDe(*main_, *log_), [] { return std::make_unique<TfrmTesteRegras>(); }));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("dbeCampo"); }));
  TfrmTesteRegras* form = nullptr;
  c.Run([&] { form = static_cast<TfrmTesteRegras*>(web::Session::Current().MainForm()); });
  test::VerificaBuscas(c, form, TChange_Orvalune::Buscas(), *chaves_);
}

}  // namespace
}  // namespace orv
