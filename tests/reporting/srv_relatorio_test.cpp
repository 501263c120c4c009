// Report-server jobs shown from the report server's database, and the choice of a stored layout,
// in a session on fresh main, log and report-server databases.
#include "reporting/u_srv_relatorio.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/web/controls.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::TestDatabase;
using web::test::TestClient;

// The databases live for the whole suite, while each test gets a new session. The marks that
// showing a job leaves in REPORTS therefore carry over: the first test expects job 1 unmarked and
// has to run before the one that shows it. Mostra shows a job and notes the viewer's address,
// Alertas reads the notices and Visto the stored marks.
class JobsServidor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    rep_ = new TestDatabase(schema::DatabaseKind::Report);
    auto att = rep_->Open();
    auto tx = att->Start();
    struct Job {
      int id;
      const char *chave, *login, *protocolo, *arquivo, *saida, *erro, *alerta;
    };
    // Jobs 1 and 2 share a login, 2 has an error and a warning besides its output, 3 has no
    // output, and the file names of 4 and 5 contain path parts.
    const Job jobs[] = {
        {1, "K1", "ana", "P1", "a1.pdf", "pdf um", nullptr, nullptr},
        {2, "K2", "ana", "P2", "a2.pdf", "pdf dois", " falhou parte ", "atenção"},
        {3, "K3", "bob", "P3", "b3.pdf", nullptr, "sem saída", nullptr},
        {4, "K4", "carl", "P4", "../x.pdf", "pdf quatro", nullptr, nullptr},
        {5, "K5", "dina", "P5", "../..", "pdf cinco", nullptr, nullptr},
    };
    auto st = att->Prepare(*tx,
                           "INSERT INTO REPORTS (ID_RPT, CHAVE_RPT, LOGIN_RPT, PROTOCOLO_RPT, ARQUIVO_RPT, "
                           "RELATORIO_RPT, ERRO_RPT, ALERTA_RPT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto texto = [](const char* s) { return s ? db::Value(std::string(s)) : db::Value(); };
    for (const Job& j : jobs) {
      st->Bind(0, db::Value(j.id));
      st->Bind(1, texto(j.chave));
      st->Bind(2, texto(j.login));
      st->Bind(3, texto(j.protocolo));
      st->Bind(4, texto(j.arquivo));
      st->Bind(5, texto(j.saida));
      st->Bind(6, texto(j.erro));
      st->Bind(7, texto(j.alerta));
      st->Execute(*tx);
    }
    tx->Commit();
    auto m = main_->Open();
    auto mt = m->Start();
    // SRV_A has no default, SRV_B one and SRV_C two, the situations getSRVLayout has to tell
    // apart.
    for (const char* sql : {"INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO) VALUES ('B1', 'BE UM', 'SRV_B', 'S')",
                            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO) VALUES ('B2', 'BE DOIS', 'SRV_B', 'N')",
                            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO) VALUES ('C1', 'CE UM', 'SRV_C', 'S')",
                            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO) VALUES ('C2', 'CE DOIS', 'SRV_C', 'S')",
                            "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO) VALUES ('A1', 'A UM', 'SRV_A', 'N')"})
      m->Execute(*mt, sql);
    mt->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete rep_;
  }
  void SetUp() override {
    Configuracao config;
    config.banco = main_->options().location;
    config.usuario = main_->options().user;
    config.banco_log = log_->options().location;
    config.banco_fotos = "/srv/fotos.fdb";
    config.banco_relatorios = rep_->options().location;
    config.usuario_relatorios = rep_->options().user;
    // Builds the session's first form. Configuration and user data are filled in before the Tdm is
    // made from them, and CAM_SESSAO is the client's cache folder, where the tests look for the
    // written output.
    c_ = std::make_unique<TestClient>([config](web::Session& session, const web::QueryParams&) {
      TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
      s.config = config;
      s.mm.US_CODIGO = "1";
      s.mm.CAM_SESSAO = session.CacheDir();
      s.dm = std::make_unique<Tdm>(s.mm, s.config);
      auto f = std::make_unique<web::Form>("frmTeste");
      f->Add<web::Label>("lblTeste", "teste");
      return f;
    });
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("lblTeste"); }));
  }

  // Runs MostraSRVRelatorio as a menu action would; returns once it has ended, closing the viewer.
  void Mostra(const std::string& id, const std::string& chave, const std::string& protocolo, const std::string& login) {
    terminou_ = false;
    c_->session().Post([this, id, chave, protocolo, login] {
      MostraSRVRelatorio(dm(), id, chave, protocolo, login);
      terminou_ = true;
    });
    // Served after the work, or inside the viewer's modal loop.
    c_->Run([] {});
    // Still false means that the call is held in the viewer's modal loop. The address is noted
    // first, because btnSair closes the frame; the second empty Run then gives the posted work the
    // chance to get past the viewer and set the flag.
    if (!terminou_) {
      ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("UniURLFrame1"); }));
      frames_.push_back(c_->Prop("UniURLFrame1", "src").get<std::string>());
      c_->Click("btnSair");
      ASSERT_TRUE(c_->WaitIdle());
      c_->Run([] {});
    }
    ASSERT_TRUE(terminou_.load());
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Each alert becomes title|text|type|width|timer. A missing timer reads -1, which keeps it apart
  // from an explicit 0.
  std::vector<std::string> Alertas() {
    std::vector<std::string> out;
    for (const auto& op : c_->Ops())
      if (op.value("op", "") == "alert")
        out.push_back(op.value("title", "") + "|" + op.value("text", "") + "|" + op.value("type", "") + "|" +
                      std::to_string(op.value("width", 0)) + "|" + std::to_string(op.value("timer", -1)));
    return out;
  }
  // Joins the two marks: SS when both are set, empty when neither is, ? when there is no such job.
  // COALESCE is needed because one NULL operand makes the whole concatenation NULL.
  static std::string Visto(int id) {
    auto att = rep_->Open();
    auto tx = att->Start({.read_only = true});
    auto st = att->Prepare(*tx, "SELECT COALESCE(VISUALIZOU_RPT, '') || COALESCE(NOTIFICOU_RPT, '') FROM REPORTS WHERE ID_RPT = ?");
    st->Bind(0, db::Value(id));
    st->Open(*tx);
    return st->Fetch() ? st->GetText(0) : "?";
  }

  static TestDatabase* main_;
  static TestDatabase* log_;
  static TestDatabase* rep_;
  std::unique_ptr<TestClient> c_;
  // Atomic because the posted work sets it in the session while the test polls it from outside.
  std::atomic<bool> terminou_{false};
  std::vector<std::string> frames_;
};
TestDatabase* JobsServidor::main_ = nullptr;
TestDatabase* JobsServidor::log_ = nullptr;
TestDatabase* JobsServidor::rep_ = nullptr;

TEST_F(JobsServidor, ALoginAloneShowsItsHighestJobWithItsErrorAndWarning) {
  Mostra("", "", "", "ana");
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_EQ(frames_[0].substr(frames_[0].size() - 7), "/a2.pdf");
  EXPECT_EQ(test::ReadFile(c_->session().CacheDir() / "a2.pdf"), "pdf dois");
  // Job 2 stores its error with a blank on each side and the notice shows it trimmed. The wait
  // compares the whole list, so order and number count too.
  const std::vector<std::string> alertas = {"ERRO|falhou parte|error|500|0", "ALERTA|atenção|warning|500|0"};
  EXPECT_TRUE(c_->WaitFor([&] { return Alertas() == alertas; })) << ::testing::PrintToString(Alertas());
  EXPECT_EQ(Visto(2), "SS");
  EXPECT_EQ(Visto(1), "");
}

TEST_F(JobsServidor, WhichArgumentsFindAJob) {
  // Key and login without the protocol: nothing shown, nothing marked.
  Mostra("", "K3", "", "bob");
  EXPECT_TRUE(frames_.empty());
  EXPECT_TRUE(Alertas().empty());
  EXPECT_EQ(Visto(3), "");
  // A job without output shows no viewer but its error, and is marked.
  Mostra("", "K3", "", "");
  EXPECT_TRUE(frames_.empty());
  const std::vector<std::string> alertas = {"ERRO|sem saída|error|500|0"};
  EXPECT_TRUE(c_->WaitFor([&] { return Alertas() == alertas; })) << ::testing::PrintToString(Alertas());
  EXPECT_EQ(Visto(3), "SS");
  // Login and protocol; key, login and protocol; the number itself.
  Mostra("", "", "P1", "ana");
  Mostra("", "K2", "P2", "ana");
  Mostra("1", "", "", "");
  // Job 1 is opened twice here, by protocol and by number, so an earlier mark does not keep a job
  // from being shown.
  ASSERT_EQ(frames_.size(), 3u);
  EXPECT_NE(frames_[0].find("/a1.pdf"), std::string::npos);
  EXPECT_NE(frames_[1].find("/a2.pdf"), std::string::npos);
  EXPECT_NE(frames_[2].find("/a1.pdf"), std::string::npos);
}

// The output's file name comes from another program: it stays a bare name in the cache folder.
TEST_F(JobsServidor, TheOutputStaysInsideTheCacheFolder) {
  const fs::path cache = c_->session().CacheDir();
  // Where the stored name ../x.pdf would land if it were joined to the cache folder unchanged. A
  // leftover from an earlier run is removed first, or the check for its absence would fail without
  // cause.
  const fs::path fora = (cache / "..").lexically_normal() / "x.pdf";
  fs::remove(fora);
  Mostra("4", "", "", "");
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_EQ(frames_[0].substr(frames_[0].size() - 6), "/x.pdf");
  EXPECT_EQ(test::ReadFile(cache / "x.pdf"), "pdf quatro");
  EXPECT_FALSE(fs::exists(fora));
  // A name with nothing usable left writes nothing and says so.
  Mostra("5", "", "", "");
  EXPECT_EQ(frames_.size(), 1u);
  EXPECT_TRUE(c_->WaitFor([&] {
    for (const auto& op : c_->Ops())
      if (op["op"] == "form" && op["w"].dump().find("Nome de arquivo inválido") != std::string::npos) return true;
    return false;
  }));
  // The job is marked although no file was written, as with job 3.
  EXPECT_EQ(Visto(5), "SS");
}

TEST_F(JobsServidor, TheLayoutOfAJob) {
  std::string nome;
  // Posts without waiting, since a call with two defaults stays in the selection dialog until the
  // user answers. The texts are copied because `escolhe` returns before the work has to be done;
  // `nome` is written through a reference and may be read once `terminou_` is true.
  auto escolhe = [&](const std::string& layout, const std::string& origem) {
    terminou_ = false;
    c_->session().Post([&, layout, origem] {
      nome = getSRVLayout(dm(), layout, origem);
      terminou_ = true;
    });
  };
  // None of these cases opens a dialog, so Run can wait for the result. The answer is -1 when no
  // layout fits.
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"", "SRV_A", "-1"},   // no default
      {"", "SRV_B", "B1"},   // its one default
      {"B2", "SRV_B", "B2"}, // the one named
      {"B2", "SRV_C", "-1"}, // named under another key
  };
  for (const auto& [layout, origem, esperado] : casos) {
    // Before C++20 a lambda cannot capture structured bindings, so both values are copied into
    // strings of its own.
    c_->Run([&, layout = std::string(layout), origem = std::string(origem)] { nome = getSRVLayout(dm(), layout, origem); });
    EXPECT_EQ(nome, esperado) << layout << " " << origem;
  }
  // Two defaults: the user chooses.
  escolhe("", "SRV_C");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgItens"); }));
  EXPECT_EQ(c_->Prop("fSelSRVLayout", "caption"), "Selecione um layout");
  // Rows are counted from one, so this picks the second default, C2.
  c_->Send(c_->Id("dbgItens"), "rowclick", "2");
  c_->Click("btnConfirmar");
  ASSERT_TRUE(c_->WaitFor([&] { return terminou_.load(); }));
  EXPECT_EQ(nome, "C2");
}

}  // namespace
}  // namespace orv
