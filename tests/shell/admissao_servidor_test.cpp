// Admission through the real server on loopback: the launcher's address opens the start page, the tab's
// socket then shows the main form or the text the session ended with.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/datetime.h"
#include "platform/web/server.h"
#include "shell/u_admissao.h"
#include "shell/u_criptografa.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/net_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;

// The two databases are created once for the suite, but each test starts its own server on them.
class AdmissaoServidorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    // A user without a password: inactive in the user register.
    auto att = main_->Open();
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, FLG_PERFIL) "
                               "VALUES (5, 'INATIVO', 'Usuário Desligado', 'N')");
    // The commit is needed because the server reads through its own attachments, which would not
    // see an uncommitted user 5.
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    // The fixture creates no database at this path; admission succeeds with it all the same, as
    // the last part of the test shows.
    config_.banco_fotos = "/srv/fotos.fdb";
    web::ServerOptions options;
    // Port 0 lets the system pick a free port, so parallel runs don't collide. The number chosen
    // is read back with Port().
    options.port = 0;
    options.cache_dir = cache_.path();
    server_ = std::make_unique<web::Server>(options, FabricaSessoes(config_, std::make_shared<TRegistroFormularios>()));
    server_->Start();
  }

  // The record the suite's launcher writes for a row of USUARIOS, with the configured databases.
  nlohmann::json Registro(int codigo, const std::string& nome) const {
    // Two keys are in play: the user code inside the record is encrypted with chave_geral, and
    // Abre encrypts the whole record with chave_launcher. The empty entries are kept so that the
    // record has its full set of keys.
    TEvCriptografa geral(config_.chave_geral);
    return {{"CODIGO", std::to_string(codigo)}, {"NOME", nome}, {"NOMECOMPLETO", nome}, {"CD_MEDICO", ""},
            {"CD_PERFIL", ""}, {"CD_PROF", ""}, {"SECAOPAI", ""}, {"SESSAO", DateTime::Now().FormatBR()},
            {"CODIGO_CRIP", geral.TextToCriptoBin(std::to_string(codigo))}, {"DE_CARGO", ""},
            {"PERMITE_PUBLICAR_REL", "N"}, {"CAMINHODB", config_.banco}, {"CAMINHOLOG", config_.banco_log},
            {"CAMINHOFOTOS", config_.banco_fotos}};
  }

  // Opens the launcher's address and returns the first frame that shows the main form or ends the session.
  nlohmann::json Abre(const nlohmann::json& registro) {
    // The record travels as a JSON array with one element, encrypted and written as hexadecimal so
    // that it fits in the address.
    std::string user = TEvCriptografa(config_.chave_launcher).TextToCriptoHex(nlohmann::json::array({registro}).dump());
    auto tab = web::test::OpenTab(server_->Port(), "?user=" + user);
    web::test::WsClient ws;
    ws.Connect(server_->Port(), "/s/" + tab.sid + "/ws", tab.cookie);
    // The five seconds apply to each frame, not to the whole wait. Other frames are skipped, and
    // when nothing more arrives the result is a null JSON, which callers must check before reading
    // from it.
    while (auto text = ws.Receive(std::chrono::milliseconds(5000))) {
      auto frame = nlohmann::json::parse(*text);
      if (frame.value("t", "") == "end" || frame.dump().find(R"("mode":"main")") != std::string::npos) return frame;
    }
    return nullptr;
  }

  static TestDatabase* main_;
  static TestDatabase* log_;
  Configuracao config_;
  orv::test::TempDir cache_{"orv-admissao"};
  // Declared after cache_, so the server is destroyed while its cache directory object still
  // exists.
  std::unique_ptr<web::Server> server_;
};
TestDatabase* AdmissaoServidorTest::main_ = nullptr;
TestDatabase* AdmissaoServidorTest::log_ = nullptr;

TEST_F(AdmissaoServidorTest, OnlyActiveUsersWithEachDatabaseInItsOwnSlotAreAdmitted) {
  // Takes the record by value, so each case changes one field in a copy of its own.
  auto com = [&](nlohmann::json r, const char* chave, const std::string& valor) {
    r[chave] = valor;
    return r;
  };
  const struct {
    const char* nome;
    nlohmann::json registro;
    bool launcher_recusa;  // launch-url refuses the same row
  } recusas[] = {
      {"perfil de administração", Registro(2, "ADMINISTRADOR"), true},
      {"perfil do faturamento", Registro(3, "FATURAMENTO"), true},
      {"usuário inativo", Registro(5, "INATIVO"), true},
      {"log no banco principal", com(Registro(4, "FATURISTA"), "CAMINHOLOG", config_.banco), false},
      {"fotos no banco principal", com(Registro(4, "FATURISTA"), "CAMINHOFOTOS", config_.banco), false},
      {"principal no banco de log", com(Registro(4, "FATURISTA"), "CAMINHODB", config_.banco_log), false},
      {"registro de 13 horas",
       com(Registro(4, "FATURISTA"), "SESSAO", DateTime::Now().AddSeconds(-13 * 3600).FormatBR()), false},
  };
  // Each case must end with the same message, so only the case name tells which one failed. The
  // launcher check applies to rows that are refused for themselves; in the other cases row 4 is
  // good and only the record was altered.
  for (const auto& c : recusas) {
    auto frame = Abre(c.registro);
    ASSERT_FALSE(frame.is_null()) << c.nome;
    EXPECT_EQ(frame.value("t", ""), "end") << c.nome;
    EXPECT_EQ(frame.value("msg", ""), kTextoUsuarioInvalido) << c.nome;
    if (c.launcher_recusa) {
      EXPECT_THROW(ParametroUsuario(config_, std::stoi(c.registro["CODIGO"].get<std::string>())), std::runtime_error)
          << c.nome;
    }
  }
  // The control case: user 4 with an unaltered record gets in, so the refusals above come from the
  // one field that was changed.
  auto admitido = Abre(Registro(4, "FATURISTA"));
  ASSERT_FALSE(admitido.is_null());
  EXPECT_NE(admitido.value("t", ""), "end") << admitido.value("msg", "");
  EXPECT_NO_THROW(ParametroUsuario(config_, 4));
}

}  // namespace
}  // namespace orv
