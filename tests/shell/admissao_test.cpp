/*
 * Calls AdmiteSessao directly, without a server, and checks what it decides and what it puts in
 * the session. Each test starts from the good record of user 1, changes or removes a field,
 * encrypts the list as the launcher does and passes it to admission. The result says whether the
 * session is admitted, with a message for the user and a reason that the tests print on failure.
 * The main database is real, because the user's row is read from it, while the log and photo
 * databases are only paths. Settings read from an ini file are checked here too, since they decide
 * which locations and record ages are accepted.
 */
#include "shell/u_admissao.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/datetime.h"
#include "platform/base/ini_file.h"
#include "shell/u_criptografa.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;

// The main database is shared by the suite and the tests only read it. The configuration belongs
// to each test, so one may change limits or lists without affecting another.
class AdmissaoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { main_ = new TestDatabase(schema::DatabaseKind::Main, true); }
  static void TearDownTestSuite() { delete main_; }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = "/srv/log.fdb";
    config_.banco_fotos = "/srv/fotos.fdb";
  }

  // A record that is admitted as it stands. The spaces around the code are deliberate: they show
  // that values are trimmed before use, while CODIGO_CRIP holds the encrypted "1" without them.
  nlohmann::json Registro() const {
    TEvCriptografa geral(config_.chave_geral);
    return {{"CODIGO", " 1 "},
            {"NOME", "ADMIN"},
            {"NOMECOMPLETO", "Administrador do Sistema"},
            {"CD_MEDICO", ""},
            {"CD_PERFIL", "2"},
            {"CD_PROF", ""},
            {"SECAOPAI", ""},
            {"SESSAO", DateTime::Now().FormatBR()},
            {"CODIGO_CRIP", geral.TextToCriptoBin("1")},
            {"DE_CARGO", "Administrador"},
            {"PERMITE_PUBLICAR_REL", "S"},
            {"CAMINHODB", config_.banco},
            {"CAMINHOLOG", "/srv/log.fdb"},
            {"CAMINHOFOTOS", "/srv/fotos.fdb"}};
  }
  std::string Parametro(const nlohmann::json& lista) const {
    return TEvCriptografa(config_.chave_launcher).TextToCriptoHex(lista.dump());
  }
  Admissao Admite(const std::string& parametro) {
    TdmConexao conexao;
    // Resets the session data so that a value left by an earlier call in the same test can't
    // satisfy an expectation. The connection is local and ends with the call; only mm_ is kept for
    // checking.
    mm_ = TuMM();
    return AdmiteSessao(parametro, config_, conexao, mm_);
  }

  static TestDatabase* main_;
  Configuracao config_;
  TuMM mm_;
};
TestDatabase* AdmissaoTest::main_ = nullptr;

TEST_F(AdmissaoTest, AGoodRecordFillsTheSession) {
  nlohmann::json outro = Registro();
  outro["NOME"] = "OUTRO";
  Admissao a = Admite(Parametro(nlohmann::json::array({Registro(), outro})));
  ASSERT_TRUE(a.admitida) << a.motivo;
  EXPECT_EQ(mm_.US_CODIGO, "1") << "values are trimmed";
  EXPECT_EQ(mm_.US_LOGIN, "ADMIN") << "the first of two records is used";
  EXPECT_EQ(mm_.US_NOME, "Administrador do Sistema");
  EXPECT_EQ(mm_.US_CARGO, "Administrador");
  // The record carries this value encrypted; the session holds it decrypted, equal to the user
  // code.
  EXPECT_EQ(mm_.US_CODIGO_CRIP, "1");
  EXPECT_EQ(mm_.Us_PublicaCI, "S");
  EXPECT_EQ(mm_.CAM_BANCO, config_.banco);
}

TEST_F(AdmissaoTest, TheUserRowWinsOverWhatTheRecordClaims) {
  // User 4 may not publish and has no professional; the record says otherwise.
  nlohmann::json r = Registro();
  r["CODIGO"] = "4";
  r["NOME"] = "FATURISTA";
  // The encrypted code must be changed along with CODIGO, as a record where the two disagree is
  // refused.
  r["CODIGO_CRIP"] = TEvCriptografa(config_.chave_geral).TextToCriptoBin("4");
  r["NOMECOMPLETO"] = "Diretor Forjado";
  r["DE_CARGO"] = "Diretor";
  r["CD_MEDICO"] = "1234567";
  r["PERMITE_PUBLICAR_REL"] = "S";
  Admissao a = Admite(Parametro(nlohmann::json::array({r})));
  ASSERT_TRUE(a.admitida) << a.motivo;
  EXPECT_EQ(mm_.US_NOME, "Usuária de Demonstração do Faturamento");
  EXPECT_EQ(mm_.US_CARGO, "Faturista");
  EXPECT_EQ(mm_.Us_Usuario_medico, "");
  EXPECT_EQ(mm_.Us_PublicaCI, "N");
  EXPECT_EQ(mm_.US_CODIGO_CRIP, "4");

  // The keys stay required even though their values are not taken.
  for (const char* chave : {"NOMECOMPLETO", "DE_CARGO", "CD_MEDICO", "PERMITE_PUBLICAR_REL"}) {
    // Starts again from a complete record each time, so exactly one key is absent in each pass.
    nlohmann::json sem = Registro();
    sem.erase(chave);
    EXPECT_FALSE(Admite(Parametro(nlohmann::json::array({sem}))).admitida) << chave;
  }
}

TEST_F(AdmissaoTest, TheRecordsTimeAdmitsOnlyARecentRecord) {
  struct Caso {
    const char* nome;
    std::string sessao;
    bool admitida;
  };
  // The time is taken once so that all cases are offset from the same moment. The cases bracket
  // both limits: 11 hours old passes and 13 does not, 2 minutes ahead passes and 10 does not. A
  // blank or unreadable time counts as no time and is admitted.
  const DateTime agora = DateTime::Now();
  const Caso casos[] = {
      {"13 horas antes", agora.AddSeconds(-13 * 3600).FormatBR(), false},
      {"11 horas antes", agora.AddSeconds(-11 * 3600).FormatBR(), true},
      {"2 minutos adiante", agora.AddSeconds(120).FormatBR(), true},
      {"10 minutos adiante", agora.AddSeconds(600).FormatBR(), false},
      {"em branco", "", true},
      {"ilegível", "x", true},
  };
  for (const auto& c : casos) {
    nlohmann::json r = Registro();
    r["SESSAO"] = c.sessao;
    Admissao a = Admite(Parametro(nlohmann::json::array({r})));
    EXPECT_EQ(a.admitida, c.admitida) << c.nome << ": " << a.motivo;
    if (!c.admitida) {
      EXPECT_EQ(a.mensagem, kTextoUsuarioInvalido) << c.nome;
    }
  }
  nlohmann::json sem = Registro();
  sem.erase("SESSAO");
  EXPECT_TRUE(Admite(Parametro(nlohmann::json::array({sem}))).admitida) << "an older launcher carries none";

  // A record 3 hours old would pass under the default, which admits 11 hours, so the refusal can
  // only come from the limit of 2.
  config_.validade_registro_horas = 2;
  nlohmann::json r = Registro();
  r["SESSAO"] = agora.AddSeconds(-3 * 3600).FormatBR();
  EXPECT_FALSE(Admite(Parametro(nlohmann::json::array({r}))).admitida) << "the setting decides";
}

TEST_F(AdmissaoTest, TheValiditySettingIsReadWithItsDefault) {
  test::TempDir dir;
  // The file doesn't exist yet at this point, so this also shows that a missing file gives the
  // defaults.
  EXPECT_EQ(Configuracao::Carregar(dir / "orvalune.ini").validade_registro_horas, 12);
  {
    IniFile ini(dir / "orvalune.ini");
    ini.WriteString("servidor", "validade_registro_horas", "4");
    ini.Save();
  }
  EXPECT_EQ(Configuracao::Carregar(dir / "orvalune.ini").validade_registro_horas, 4);
}

TEST_F(AdmissaoTest, BadRecordsEndTheSessionWithTheirText) {
  struct Caso {
    const char* nome;
    std::string parametro;
    const char* mensagem;
  };
  // Returns the finished encrypted parameter for a record with one field replaced, ready to go
  // into the table.
  auto com = [&](const char* chave, const std::string& valor) {
    nlohmann::json r = Registro();
    r[chave] = valor;
    return Parametro(nlohmann::json::array({r}));
  };
  nlohmann::json sem_caminho = Registro();
  sem_caminho.erase("CAMINHODB");
  // Only an absent or blank parameter gets the text for a missing user. Once something was sent,
  // whatever is wrong with it gives the invalid-user text: unreadable content, an empty list, a
  // user that doesn't match, a location not on the list or a missing key.
  const Caso casos[] = {
      {"ausente", "", kTextoSemUsuario},
      {"em branco", "   ", kTextoSemUsuario},
      {"hexadecimal que não é JSON", "414243", kTextoUsuarioInvalido},
      {"não hexadecimal", "zz", kTextoUsuarioInvalido},
      {"lista vazia", Parametro(nlohmann::json::array()), kTextoUsuarioInvalido},
      {"usuário forjado", com("CODIGO", "999"), kTextoUsuarioInvalido},
      {"usuário com outro nome", com("NOME", "INTRUSO"), kTextoUsuarioInvalido},
      {"código zero", com("CODIGO", "0"), kTextoUsuarioInvalido},
      {"código cifrado de outro usuário", com("CODIGO_CRIP", TEvCriptografa(config_.chave_geral).TextToCriptoBin("2")),
       kTextoUsuarioInvalido},
      {"código cifrado em branco", com("CODIGO_CRIP", ""), kTextoUsuarioInvalido},
      {"banco fora da lista", com("CAMINHODB", "/tmp/outro.fdb"), kTextoUsuarioInvalido},
      {"log fora da lista", com("CAMINHOLOG", "C:|outro|SYSTEM.DAT"), kTextoUsuarioInvalido},
      {"registro sem chave lida", Parametro(nlohmann::json::array({sem_caminho})), kTextoUsuarioInvalido},
  };
  for (const auto& c : casos) {
    Admissao a = Admite(c.parametro);
    EXPECT_FALSE(a.admitida) << c.nome;
    EXPECT_EQ(a.mensagem, c.mensagem) << c.nome;
    // The reason must not reveal the database password. Searching for an empty string matches at
    // position 0 and would fail the check, so with no password set a character not expected in the
    // text is searched for instead.
    EXPECT_EQ(a.motivo.find(config_.senha.empty() ? "\x01" : config_.senha), std::string::npos);
  }
}

TEST_F(AdmissaoTest, AllowedLocationsAreComparedAfterTheBarConversion) {
  // The record writes "|" where the path has a backslash. "C:|dados|KVO_FOTOS.FDB" is converted
  // first and then equals the listed entry, and the session keeps the converted form.
  config_.locais_fotos = {"C:\\dados\\KVO_FOTOS.FDB"};
  nlohmann::json r = Registro();
  r["CAMINHOFOTOS"] = "C:|dados|KVO_FOTOS.FDB";
  Admissao a = Admite(Parametro(nlohmann::json::array({r})));
  EXPECT_TRUE(a.admitida) << a.motivo;
  EXPECT_EQ(mm_.CAM_FOTOS, "C:\\dados\\KVO_FOTOS.FDB");
}

TEST_F(AdmissaoTest, TheOlderSingleListCountsForTheMainDatabaseOnly) {
  test::TempDir dir;
  {
    IniFile ini(dir / "orvalune.ini");
    // Entries are separated by semicolons and the space after one is dropped, so this line yields
    // two locations.
    ini.WriteString("bancos", "locais_permitidos", main_->options().location + "; /srv/antigo.fdb");
    ini.WriteString("bancos", "locais_log", "/srv/log2.fdb");
    ini.Save();
  }
  Configuracao lida = Configuracao::Carregar(dir / "orvalune.ini");
  EXPECT_EQ(lida.locais_principal, (std::vector<std::string>{main_->options().location, "/srv/antigo.fdb"}));
  EXPECT_EQ(lida.locais_log, std::vector<std::string>{"/srv/log2.fdb"});
  EXPECT_TRUE(lida.locais_fotos.empty());

  // The record must be built before banco is changed, because Registro copies the configured
  // location. It then names a database that is no longer the configured one and is admitted
  // through locais_principal alone.
  nlohmann::json r = Registro();
  config_.banco = "/srv/outro.fdb";
  config_.locais_principal = lida.locais_principal;
  config_.locais_log = lida.locais_log;
  Admissao a = Admite(Parametro(nlohmann::json::array({r})));
  EXPECT_TRUE(a.admitida) << a.motivo;
  r["CAMINHOLOG"] = main_->options().location;
  EXPECT_FALSE(Admite(Parametro(nlohmann::json::array({r}))).admitida) << "listed for the main database only";
}

TEST_F(AdmissaoTest, TheStandInLauncherBuildsARecordThatIsAdmitted) {
  config_.banco_log = "/srv/log.fdb";
  // Builds the parameter from the row of user 1 and feeds it to admission, so both sides must
  // agree on keys, encryption and format. Code 999 has no row, and code 2 is refused although its
  // row exists.
  std::string p = ParametroUsuario(config_, 1);
  Admissao a = Admite(p);
  ASSERT_TRUE(a.admitida) << a.motivo;
  EXPECT_EQ(mm_.US_LOGIN, "ADMIN");
  EXPECT_THROW(ParametroUsuario(config_, 999), std::runtime_error);
  EXPECT_THROW(ParametroUsuario(config_, 2), std::runtime_error) << "a profile is no user";
}

}  // namespace
}  // namespace orv
