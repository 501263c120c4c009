// The main form as the dashboard's host, through the session protocol on the demo databases with
// tests/admin/dashboard/painel.sql: the first display, a unit change, the page events and what a failing
// computation or a session ended under one leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "admin/u_dm_dashboard.h"
#include "admin/u_registro_admin.h"
#include "schema/schema.h"
#include "shell/u_admissao.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;
using web::test::TestClient;
using namespace std::chrono_literals;

// The path is taken under ORVALUNE_SOURCE, or under the working directory when that variable is
// unset. A file that cannot be opened gives an empty string, not an error.
std::string ArquivoHospedeiroTest(const std::string& relativo) {
  const char* fonte = std::getenv("ORVALUNE_SOURCE");
  std::ifstream f(std::string(fonte ? fonte : ".") + "/" + relativo);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The search restarts one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t ContaHospedeiroTest(const std::string& texto, const std::string& parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Linux keeps one entry per live thread of the process in /proc/self/task, so the number of
// entries is the number of threads at that moment.
size_t Threads() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Each test registers its computation in formularios_ before it calls Abre, and the sessions it
// opens share that registry.
class Hospedeiro : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Main, true);
    main_->ReleaseKeeper();
    log_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    // The whole script runs in one transaction, committed before a test opens a session, because
    // the sessions' own attachments would not see uncommitted rows.
    for (const auto& sql : schema::SplitScript(ArquivoHospedeiroTest("tests/admin/dashboard/painel.sql")))
      att->ExecuteImmediate(*tx, sql);
    tx->Commit();
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = "/srv/fotos.fdb";
  }

  std::unique_ptr<TestClient> Abre(int usuario) {
    web::QueryParams query{{"user", ParametroUsuario(config_, usuario)}};
    return std::make_unique<TestClient>(FabricaSessoes(config_, formularios_), query);
  }

  // Counts the user attachments to the main database other than the one asking; the system flag
  // leaves out the engine's own. Firebird keeps its monitoring tables stable within a transaction,
  // so each call starts a new one to get a current figure.
  int64_t Conexoes() {
    auto att = main_->Open();
    auto tx = att->Start({.read_only = true});
    auto st = att->PrepareOnce(*tx, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                    "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    st->Open(*tx);
    st->Fetch();
    return st->GetInt(0);
  }

  // Until the page arrives the property may not be a string; the empty result then makes a search
  // in it fail instead of throwing.
  static std::string Html(TestClient& c) {
    auto h = c.Prop("htmlDashBoard", "html");
    return h.is_string() ? h.get<std::string>() : "";
  }
  // Polls for up to 20 seconds and returns false when the text never comes, so callers assert the
  // result.
  static bool Espera(TestClient& c, const std::string& parte) {
    return c.WaitFor([&] { return Html(c).find(parte) != std::string::npos; }, 20000ms);
  }
  // Returns once the session is idle again, so the caller can read Html at once without Espera. A
  // failed ASSERT_TRUE leaves only this helper, not the calling test.
  static void Evento(TestClient& c, const std::string& evento, nlohmann::json params) {
    c.Send(c.Id("htmlDashBoard"), "ajax", evento, {}, std::move(params));
    ASSERT_TRUE(c.WaitIdle());
  }

  std::unique_ptr<TestDatabase> main_, log_;
  Configuracao config_;
  std::shared_ptr<TRegistroFormularios> formularios_ = std::make_shared<TRegistroFormularios>();
};

// User 4 works in unit 2 alone: the page comes without a request of the browser, animated, its event
// calls aimed at the frame, and the frame runs its script.
TEST_F(Hospedeiro, PrimeiraExibicaoEEventos) {
  formularios_->RegistraDashBoard([](const pdmDashBoard& p, bool a) { return TdmDashBoard(p).DashBoard(a); });
  auto c = Abre(4);
  ASSERT_TRUE(Espera(*c, "11/2026")) << Html(*c);
  std::string h = Html(*c);
  EXPECT_NE(h.find("class=\"w3-row w3-animate-zoom\""), std::string::npos);
  EXPECT_NE(h.find("<b>06/2026</b>"), std::string::npos) << "the hospital card";
  EXPECT_NE(h.find("<b>12/2026</b>"), std::string::npos) << "the CIHA card";
  EXPECT_EQ(ContaHospedeiroTest(h, "ajaxRequest(this, '"), 3u);
  EXPECT_EQ(ContaHospedeiroTest(h, "FORM.GRAFICO"), 0u);
  EXPECT_EQ(c->Prop("htmlDashBoard", "scripts"), true);

  // The flag travels as the text "false", not as a JSON boolean. The redrawn page must also have
  // lost the opening animation.
  Evento(*c, "CHKLEGENDA", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"checked", "false"}});
  h = Html(*c);
  EXPECT_EQ(ContaHospedeiroTest(h, "show: true"), 0u);
  EXPECT_EQ(ContaHospedeiroTest(h, "show: false"), 1u);
  EXPECT_NE(h.find("value=\"2\" unchecked"), std::string::npos);
  EXPECT_EQ(ContaHospedeiroTest(h, "w3-animate-zoom"), 0u);
  Evento(*c, "CHKLEGENDA", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"checked", "true"}});
  // This page, with the legend on, is the baseline for the refused events below: a CHKLEGENDA
  // accepted by mistake would ask for "false" and alter it.
  h = Html(*c);
  EXPECT_EQ(ContaHospedeiroTest(h, "show: true"), 1u);
  EXPECT_NE(h.find("value=\"2\" checked"), std::string::npos);

  // Forged or foreign events change nothing.
  const std::vector<std::pair<std::string, nlohmann::json>> forjados = {
      {"CHKLEGENDA", {{"sistema", "XYZ"}, {"quadro", "BPAMES"}, {"checked", "false"}}},
      {"CHKLEGENDA", {{"sistema", "ZAV"}, {"quadro", "OUTRO"}, {"checked", "false"}}},
      {"CHKLEGENDA", {{"quadro", "BPAMES"}, {"checked", "false"}}},
      {"SELAI", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"select", "20a6"}}},
      {"SELAI", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"select", "20260"}}},
      {"SELAF", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"select", ""}}},
      {"SELAF", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"select", "2026'); alert(1); //"}}},
      {"OUTRO", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"select", "2020"}}},
  };
  // The pages are compared whole. The cases cover an unknown system, panel and event, a missing
  // parameter, and years that are empty, hold a letter ("20a6") or have five digits ("20260"). The
  // last starts with a valid year, so checking only the first four characters would let it
  // through.
  for (const auto& [evento, params] : forjados) {
    SCOPED_TRACE(evento + " " + params.dump());
    Evento(*c, evento, params);
    EXPECT_EQ(Html(*c), h);
  }
}

// User 1 chooses unit 2, then unit 1: the new unit's page comes without the animation; the years chosen
// recompute it in the request.
TEST_F(Hospedeiro, TrocaDeUnidadeEAnos) {
  formularios_->RegistraDashBoard([](const pdmDashBoard& p, bool a) { return TdmDashBoard(p).DashBoard(a); });
  auto c = Abre(1);
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgUnidades"); }, 5000ms));
  c->Send(c->Id("dbgUnidades"), "rowclick", "2");
  c->Click("btnOk");
  ASSERT_TRUE(Espera(*c, "11/2026"));
  c->Click("btnMudanca_Unidade");
  ASSERT_TRUE(c->WaitIdle());
  c->Send(c->Id("dbgUnidades"), "rowclick", "1");
  c->Click("btnOk");
  // The wait is for a text expected of unit 1, since the test has already seen unit 2's page in
  // this same property.
  ASSERT_TRUE(Espera(*c, "<b>05/2025</b>")) << Html(*c);
  std::string h = Html(*c);
  EXPECT_EQ(ContaHospedeiroTest(h, "w3-animate-zoom"), 0u);
  EXPECT_EQ(ContaHospedeiroTest(h, "type: 'bar'"), 2u);

  // The steps build on each other, as the session keeps both ends of the range. Starting at 2026
  // leaves one series; ending at 2024 then puts the end before the start and leaves none; starting
  // at 2024 gives 2024 alone; ending at 2026 gives 2024 and 2026, with no series for 2025.
  struct {
    const char* evento;
    const char* ano;
    std::vector<std::string> series;
  } passos[] = {
      {"SELAI", "2026", {"2026"}},
      {"SELAF", "2024", {}},
      {"SELAI", "2024", {"2024"}},
      {"SELAF", "2026", {"2024", "2026"}},
  };
  for (const auto& p : passos) {
    SCOPED_TRACE(std::string(p.evento) + " " + p.ano);
    Evento(*c, p.evento, {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"select", p.ano}});
    h = Html(*c);
    EXPECT_EQ(ContaHospedeiroTest(h, "type: 'bar'"), p.series.size());
    for (const auto& s : p.series) EXPECT_NE(h.find("{ name: \"" + s + "\""), std::string::npos);
    // The chosen year stays selected even in the second step, where the range is empty and no
    // chart is drawn.
    EXPECT_NE(h.find("<option value=\"" + std::string(p.ano) + "\" selected>"), std::string::npos);
  }
}

// A failing computation is tried once more; the second failure leaves the notice, and a year chosen
// tries again.
TEST_F(Hospedeiro, FalhaTentadaUmaVezMais) {
  // Atomic because the computation can run on another thread than the test that reads and resets
  // the counters.
  std::atomic<int> chamadas{0};
  std::atomic<int> falhas{2};
  formularios_->RegistraDashBoard([&](const pdmDashBoard& p, bool a) {
    ++chamadas;
    // With falhas at 2, the first two calls throw and bring it to 0, and the third computes the
    // page.
    if (falhas > 0) {
      --falhas;
      throw std::runtime_error("banco fora do ar");
    }
    return TdmDashBoard(p).DashBoard(a);
  });
  auto c = Abre(4);
  ASSERT_TRUE(Espera(*c, kTextoPainelIndisponivel));
  // An attempt that must not happen cannot be waited for, so a third one gets 300 ms to show
  // itself before the count is checked.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(chamadas, 2);
  Evento(*c, "SELAI", {{"sistema", "ZAV"}, {"quadro", "BPAMES"}, {"select", "2026"}});
  EXPECT_NE(Html(*c).find("11/2026"), std::string::npos);
  EXPECT_EQ(chamadas, 3);

  // One failure only: the repetition shows the page.
  chamadas = 0;
  // The first client is still open and shares these counters, so the count of 2 below also
  // requires that it starts no computation of its own.
  falhas = 1;
  auto d = Abre(4);
  ASSERT_TRUE(Espera(*d, "11/2026"));
  EXPECT_EQ(chamadas, 2);
}

// A session ended while its dashboard is computed waits for the computation, drops the page and leaves
// no thread nor attachment behind.
TEST_F(Hospedeiro, SessaoEncerradaDuranteOCalculo) {
  {
    pdmDashBoard p;
    p._Conexao = main_->options();
    p._Unidade = 1;
    p._AnoAtual = 2026;
    TdmDashBoard(p).DashBoard(true);  // the process's pool of loaders is up before threads are counted
  }
  std::promise<void> comecou, libera;
  auto liberado = libera.get_future().share();
  std::atomic<bool> terminou{false};
  formularios_->RegistraDashBoard([&](const pdmDashBoard& p, bool a) {
    // A promise can be set only once, so a second run of this computation would throw here.
    // Setting it before the wait tells the test that the computation is under way and held.
    comecou.set_value();
    liberado.wait();
    auto linhas = TdmDashBoard(p).DashBoard(a);
    terminou = true;
    return linhas;
  });
  // Taken before the session opens, so whatever threads the session adds must be gone again by the
  // final count.
  const size_t antes = Threads();
  {
    auto c = Abre(4);
    comecou.get_future().wait();
    c->Run([] { web::Session::Current().Terminate(); });
    // The release needs a thread of its own: c.reset() below blocks until the computation ends,
    // and the computation waits for libera, so releasing after the reset would deadlock. The 200
    // ms let the reset begin while the computation is still held.
    std::thread soltar([&] {
      std::this_thread::sleep_for(200ms);
      libera.set_value();
    });
    c.reset();
    // Joined before the threads are counted, or this helper could be counted as a leftover.
    soltar.join();
  }
  // The flag is set only after the real computation has returned, so finding it true here shows
  // that the session's end waited for it.
  EXPECT_TRUE(terminou);
  EXPECT_EQ(Threads(), antes);
  EXPECT_EQ(Conexoes(), 0);
}

}  // namespace
}  // namespace orv
