// The real server over loopback: start page, static files, the tab's socket, cache files, uploads, expiry.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/server.h"
#include "tests/platform/web/net_client.h"
#include "tests/support/temp_dir.h"

namespace orv::web {
namespace {

using test::HttpRequest;
using test::OpenTab;
using test::WsClient;

// The form behind the tests: handlers put their outcome into lblEco, so a test sees on the socket
// what happened in the server. Each upload has a button of its own that opens its dialog.
class TfrmRede : public Form {
 public:
  TfrmRede() : Form("frmRede") {
    edtValor = Add<Edit>("edtValor");
    lblEco = Add<Label>("lblEco");
    edtValor->OnChange = [this] { lblEco->SetCaption(edtValor->Text()); };
    btnBaixar = Add<Button>("btnBaixar", "Baixar");
    btnBaixar->OnClick = [this] {
      auto path = GetSession().CacheDir() / "BPA_0124.rem";
      // The temporary stream closes at the end of the statement, so the file is complete on disk
      // before SendFile offers it.
      std::ofstream(path) << "linha 1\r\n";
      GetSession().SendFile(path);
    };
    upArquivo = Add<FileUpload>("upArquivo");
    upArquivo->SetFilter("*.txt");
    // In bytes: the tests send "conteudo", 8 bytes, which passes, and 11 digits, which do not.
    upArquivo->SetMaxAllowedSize(10);
    // Gets the path of the saved file and echoes its first line, as in "dados.txt:conteudo".
    upArquivo->OnCompleted = [this](const std::string& name, const std::filesystem::path& saved) {
      std::ifstream in(saved);
      std::string content;
      std::getline(in, content);
      lblEco->SetCaption(name + ":" + content);
    };
    btnEnviar = Add<Button>("btnEnviar", "Enviar");
    btnEnviar->OnClick = [this] { upArquivo->Execute(); };
    upFalha = Add<FileUpload>("upFalha");
    // Of the three uploads only this one handles errors, which is what makes its dialog ask the
    // browser to report them.
    upFalha->OnError = [this](const std::string& message) { lblEco->SetCaption("falhou:" + message); };
    btnEnviarFalha = Add<Button>("btnEnviarFalha", "Enviar");
    btnEnviarFalha->OnClick = [this] { upFalha->Execute(); };
    // A private file: received in memory, its size and first bytes echoed.
    upPrivado = Add<FileUpload>("upPrivado");
    upPrivado->SetFilter("*.pfx");
    // SEGREDO-PFX, with 11 bytes, fits; the 20 digits sent by the test do not.
    upPrivado->SetMaxAllowedSize(16);
    upPrivado->SetInMemory(true);
    upPrivado->OnReceived = [this](const std::string& name, std::string& bytes) {
      lblEco->SetCaption("memoria:" + name + ":" + bytes);
    };
    btnEnviarPrivado = Add<Button>("btnEnviarPrivado", "Enviar");
    btnEnviarPrivado->OnClick = [this] { upPrivado->Execute(); };
  }
  FileUpload* upPrivado;
  Button* btnEnviarPrivado;
  Edit* edtValor;
  Label* lblEco;
  Button* btnBaixar;
  FileUpload* upArquivo;
  Button* btnEnviar;
  FileUpload* upFalha;
  Button* btnEnviarFalha;
};

// Plays the part of one browser tab. Events are addressed by control id, and the ids are learned
// only from frames read through Until, so a test reads the frame that brings a control before it
// sends an event to it.
struct Browser {
  test::Tab tab;
  WsClient ws;
  std::map<std::string, std::string> ids;  // control name -> id
  int64_t seq = 0;

  // Follows a real tab's order: the page first, which creates the session and gives its id and
  // cookie, then the socket at the address built from that id.
  void Open(unsigned short port, const std::string& query = "") {
    tab = OpenTab(port, query);
    ws.Connect(port, "/s/" + tab.sid + "/ws", tab.cookie);
  }
  // Reads frames until one satisfies `pred`; remembers the names of the controls it sees.
  nlohmann::json Until(const std::function<bool(const nlohmann::json&)>& pred) {
    // Frames that don't match are dropped once their control names are noted, so a later wait
    // can't find them again. Each Receive waits up to three seconds; when it gets nothing, or
    // after 50 frames, the result is a null value that callers test with is_null.
    for (int i = 0; i < 50; ++i) {
      auto text = ws.Receive();
      if (!text) break;
      auto frame = nlohmann::json::parse(*text);
      Remember(frame);
      if (pred(frame)) return frame;
    }
    return nullptr;
  }
  void Remember(const nlohmann::json& j) {
    if (j.is_object()) {
      // A control is an object with "id" and, inside "p", its name "n". The search goes down
      // through all objects and arrays, because controls lie nested in their forms and in
      // operations.
      if (j.contains("id") && j.contains("p") && j["p"].contains("n")) ids[j["p"]["n"]] = j["id"];
      for (const auto& [k, v] : j.items()) Remember(v);
    } else if (j.is_array()) {
      for (const auto& v : j) Remember(v);
    }
  }
  void Event(const std::string& name, const std::string& ev, const std::string& value = "") {
    // seq grows by one for each event, starting at 1. A name not seen yet would be sent with an
    // empty id, since ids[name] creates the missing entry.
    nlohmann::json msg{{"seq", ++seq}, {"id", ids[name]}, {"ev", ev}, {"v", value}};
    ws.Send(msg.dump());
  }
  nlohmann::json UntilAck() {
    // Waits for the number of the last event sent. A higher acknowledgement serves as well, and a
    // frame without one counts as 0, below any event number.
    int64_t s = seq;
    return Until([s](const nlohmann::json& f) { return f.value("ack", int64_t(0)) >= s; });
  }
  std::string OpValue(const nlohmann::json& frame, const std::string& op, const std::string& key) {
    // Takes the first operation of that kind and gives an empty string when the frame has none.
    for (const auto& o : frame["ops"]) {
      if (o["op"] == op) return o[key];
    }
    return {};
  }
};

// cache is declared before server, so the server is destroyed while its folder still exists. Each
// test gets a fresh server and an empty folder.
struct ServerTest : ::testing::Test {
  orv::test::TempDir cache{"orv-web-srv"};
  std::unique_ptr<Server> server;
  unsigned short port = 0;

  // adjust runs after the defaults are filled in, so a test changes just the option it is about.
  // Tests that start a second server reset the first one beforehand; the assignment below would
  // otherwise build the new server on the same folder while the old one still ran.
  void Start(const std::function<void(ServerOptions&)>& adjust = {}) {
    ServerOptions options;
    // Port 0 lets the system pick a free one, which is known only after Start.
    options.port = 0;
    options.cache_dir = cache.path();
    options.session_timeout = std::chrono::minutes(30);
    if (adjust) adjust(options);
    // "?fim=1" opens a session that its factory ends at once, as a refused admission does.
    server = std::make_unique<Server>(options, [](Session& session, const QueryParams& query) -> std::unique_ptr<Form> {
      if (query.count("fim")) {
        session.Terminate("Sessão recusada.");
        return nullptr;
      }
      return std::make_unique<TfrmRede>();
    });
    server->Start();
    port = server->Port();
  }
  void SetUp() override { Start(); }
};

TEST_F(ServerTest, StartPageStampsTheModulesOwnFilesAndSetsTheSessionCookie) {
  auto page = HttpRequest(port, "GET", "/?user=abc");
  ASSERT_EQ(page.status, 200);
  // The stamp goes on the module's own style sheet and script. The libraries and the icon are
  // linked without it, which the closing quote right after each name makes certain.
  const std::string v = "?v=" + server->Stamp();
  EXPECT_EQ(server->Stamp().size(), 10u);
  EXPECT_NE(page.body.find("href=\"css/orvalune.css" + v + "\""), std::string::npos);
  EXPECT_NE(page.body.find("src=\"js/orvalune.js" + v + "\""), std::string::npos);
  EXPECT_NE(page.body.find("src=\"js/lib/inputmask.min.js\""), std::string::npos);  // a library: no stamp
  EXPECT_NE(page.body.find("src=\"js/lib/echarts.min.js\""), std::string::npos);
  EXPECT_NE(page.body.find("<link rel=\"icon\" href=\"imgs/favicon.ico\">"), std::string::npos);
  EXPECT_NE(page.body.find("<title>ZAV Módulo Orvalune</title>"), std::string::npos);
  EXPECT_NE(page.body.find("Carregando..."), std::string::npos);
  EXPECT_EQ(page.headers["cache-control"], "no-store");
  std::string cookie = page.headers["set-cookie"];
  auto sid_at = page.body.find("\"sid\":\"");
  ASSERT_NE(sid_at, std::string::npos);
  std::string sid = page.body.substr(sid_at + 7, 32);
  // The session id is part of the cookie's name and of its path, so tabs open in the same browser
  // keep separate cookies and each one travels only with requests for its own session.
  EXPECT_EQ(cookie.rfind("orv_" + sid + "=", 0), 0u);
  EXPECT_NE(cookie.find("Path=/s/" + sid + "/"), std::string::npos);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(server->FindSession(sid), nullptr);
}

TEST_F(ServerTest, StaticFilesStayInsideTheClientFolder) {
  struct Case {
    std::string target;
    int status;
    std::string cache;
  };
  // Only the current stamp earns the year-long cache (31536000 seconds are 365 days). With no
  // stamp or an old one the file is still served, but the browser must ask again. Files outside
  // the served folders answer 404 whether the dots are plain or percent-encoded.
  const Case cases[] = {
      {"/css/orvalune.css?v=" + server->Stamp(), 200, "public, max-age=31536000, immutable"},
      {"/css/orvalune.css", 200, "no-cache"},
      {"/js/orvalune.js?v=velho", 200, "no-cache"},
      {"/package.json", 404, ""},
      {"/css/../package.json", 404, ""},
      {"/js/%2e%2e/package.json", 404, ""},
      {"/js/lib/jquery.js", 404, ""},
      {"/imgs/../../CMakeLists.txt", 404, ""},
      {"/favicon.ico", 200, "no-cache"},
      {"/js/orvalune.js%00.html", 404, ""},  // the NUL would cut the name to orvalune.js
      {"/js/orvalune.js%0a", 404, ""},
  };
  for (const auto& cs : cases) {
    auto a = HttpRequest(port, "GET", cs.target);
    EXPECT_EQ(a.status, cs.status) << cs.target;
    if (!cs.cache.empty()) {
      EXPECT_EQ(a.headers["cache-control"], cs.cache) << cs.target;
    }
  }
  // The libraries come from node_modules, so these checks run only where its packages are
  // installed.
  if (std::filesystem::exists(DefaultClientDir() / "node_modules/inputmask/dist/inputmask.min.js")) {
    auto lib = HttpRequest(port, "GET", "/js/lib/inputmask.min.js");
    EXPECT_EQ(lib.status, 200);
    EXPECT_EQ(lib.headers["cache-control"], "public, max-age=31536000, immutable");
  }
  // The dashboard's libraries, and the icon fonts where their style sheet looks for them.
  if (std::filesystem::exists(DefaultClientDir() / "node_modules/echarts/dist/echarts.min.js")) {
    for (const char* alvo : {"/js/lib/echarts.min.js", "/js/lib/w3.css", "/js/lib/fa/css/all.min.css",
                             "/js/lib/fa/webfonts/fa-solid-900.woff2"}) {
      auto lib = HttpRequest(port, "GET", alvo);
      EXPECT_EQ(lib.status, 200) << alvo;
      EXPECT_FALSE(lib.body.empty()) << alvo;
    }
  }
}

// Files asked one after another on one kept-alive connection, as a page's styles and scripts are: the
// milliseconds until the last answer was read whole.
int64_t MillisecondsForRequestsOnOneConnection(unsigned short port, const std::vector<std::string>& targets) {
  // Uses plain sockets because HttpRequest opens a new connection for each call and asks for it to
  // be closed, which would hide the delay measured here.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ADD_FAILURE() << "no connection to the server";
    if (fd >= 0) ::close(fd);
    return -1;
  }
  auto started = std::chrono::steady_clock::now();
  // Bytes that belong to the next answer may arrive with this one, so what is left over is kept
  // between the rounds.
  std::string pending;
  char buf[16384];
  for (const auto& target : targets) {
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, req.data(), req.size(), 0) != static_cast<ssize_t>(req.size())) break;
    // The header, then as many bytes as it says the body has.
    size_t end = std::string::npos, need = 0;
    while (true) {
      // The header is parsed once, when its blank line has arrived. With that line at 180 and a
      // length of 500, need is 180 + 4 + 500 = 684. A length found beyond the header belongs to
      // the body and is ignored.
      if (end == std::string::npos && (end = pending.find("\r\n\r\n")) != std::string::npos) {
        auto at = pending.find("Content-Length: ");
        need = end + 4 + (at < end ? std::stoul(pending.substr(at + 16)) : 0);
      }
      if (end != std::string::npos && pending.size() >= need) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
    }
    // Also catches a connection that broke early: pending is then empty or cut short and doesn't
    // start with the status line.
    EXPECT_EQ(pending.rfind("HTTP/1.1 200", 0), 0u) << target;
    pending.erase(0, std::min(need, pending.size()));
  }
  ::close(fd);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
}

TEST_F(ServerTest, FilesOnAKeptAliveConnectionDoNotWaitForTheBrowsersAcknowledgement) {
  // A file's header and body leave in separate writes; held back until the first is acknowledged, the
  // body waits for the browser's delayed acknowledgement, some 40 ms a file.
  std::vector<std::string> targets;
  for (int i = 0; i < 10; ++i) {
    targets.push_back("/css/orvalune.css?v=" + server->Stamp());
    targets.push_back("/js/grid.js?v=" + server->Stamp());
  }
  // Twenty files at some 40 ms each would take about 800 ms, twice the limit. A failed connection
  // returns -1, under the limit, but has already been recorded as a failure.
  EXPECT_LT(MillisecondsForRequestsOnOneConnection(port, targets), 400);
}

TEST_F(ServerTest, StatusPageCountsSessions) {
  // Asking for the start page is enough to create a session; no socket is opened here, and the
  // request for the status page adds none.
  OpenTab(port);
  auto a = HttpRequest(port, "GET", "/status");
  ASSERT_EQ(a.status, 200);
  EXPECT_NE(a.body.find("<td id=\"sessoes\">1</td>"), std::string::npos);
}

TEST_F(ServerTest, EventsTravelOverTheSocketAndTheAnswerComesBack) {
  Browser b;
  b.Open(port);
  // Besides proving that the form arrived, this wait fills ids, which the event below needs.
  ASSERT_FALSE(b.Until([](const nlohmann::json& f) { return f.dump().find("\"mode\":\"main\"") != std::string::npos; }).is_null());
  b.Event("edtValor", "change", "olá");
  auto answer = b.UntilAck();
  ASSERT_FALSE(answer.is_null());
  EXPECT_NE(answer.dump().find("\"text\":\"olá\""), std::string::npos);
}

TEST_F(ServerTest, ASocketWithoutTheSessionsCookieOrForAnUnknownSessionIsTurnedAway) {
  auto tab = OpenTab(port);
  struct Case {
    std::string target, cookie;
  };
  // No cookie, the right cookie name with a wrong key, and an unknown session with a cookie that
  // is valid for another.
  const Case cases[] = {
      {"/s/" + tab.sid + "/ws", ""},
      {"/s/" + tab.sid + "/ws", "orv_" + tab.sid + "=00000000000000000000000000000000"},
      {"/s/00000000000000000000000000000000/ws", tab.cookie},
  };
  for (const auto& cs : cases) {
    WsClient ws;
    // Connect would throw if the handshake were refused, so the socket opens first and the refusal
    // comes as a frame, with the same text in all three cases.
    ws.Connect(port, cs.target, cs.cookie);
    auto text = ws.Receive();
    ASSERT_TRUE(text) << cs.target;
    auto frame = nlohmann::json::parse(*text);
    EXPECT_EQ(frame["t"], "invalid");
    EXPECT_EQ(frame["msg"], "Sessão inválida... tempo da sessão expirou.");
  }
}

// Nested 100,000 deep (a recursive reader would overflow its stack) and one byte over the size limit,
// each sent by a tab with a live session, by the socket of an ended session and by one without a
// session: only that socket closes, unread where no live session stands behind it.
TEST_F(ServerTest, ACraftedMessageClosesItsOwnSocketOnly) {
  // Stays connected through all the cases; the event sent on it at the end of each round shows
  // that other tabs are not disturbed.
  Browser other;
  other.Open(port);
  ASSERT_FALSE(other.Until([](const nlohmann::json& f) { return f.dump().find("edtValor") != std::string::npos; }).is_null());
  const std::string deep = R"({"seq":5,"id":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"ev":"click"})";
  const std::string big = R"({"seq":5,"id":"c1","ev":"change","v":")" + std::string(kDefaultMaxMessage, 'a') + R"("})";
  enum Sender { kLive, kEnded, kNoSession };
  // frame is a reference, so the comparison further down can tell by address which of the two
  // messages a case uses, without comparing their long texts.
  const struct {
    Sender sender;
    const std::string& frame;
    const char* name;
  } cases[] = {{kLive, deep, "aninhada, sessão viva"},   {kLive, big, "grande, sessão viva"},
               {kEnded, deep, "aninhada, sessão encerrada"}, {kEnded, big, "grande, sessão encerrada"},
               {kNoSession, deep, "aninhada, sem sessão"},   {kNoSession, big, "grande, sem sessão"}};
  for (const auto& c : cases) {
    Browser b;
    if (c.sender == kLive) {
      b.Open(port);
      ASSERT_FALSE(b.Until([](const nlohmann::json& f) { return f.dump().find("edtValor") != std::string::npos; }).is_null());
    } else if (c.sender == kEnded) {
      // The page is answered while the session may still be ending, so up to a second (200 waits
      // of 5 ms) is given for that before the socket connects.
      b.tab = OpenTab(port, "?fim=1");
      auto s = server->FindSession(b.tab.sid);
      for (int i = 0; i < 200 && s && !s->Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      b.ws.Connect(port, "/s/" + b.tab.sid + "/ws", b.tab.cookie);
    } else {
      b.ws.Connect(port, "/s/00000000000000000000000000000000/ws", "");
    }
    b.ws.Send(c.frame);  // may fail part-way: the server is free to drop the connection
    std::vector<std::string> frames;
    while (auto text = b.ws.Receive()) frames.push_back(*text);
    // 0 would mean that Receive timed out on a socket still open.
    EXPECT_NE(b.ws.EndCode(), 0) << c.name << ": the socket is closed, not left waiting";
    if (c.sender == kLive) {
      // The code is checked only for the nested message: a server that drops the connection while
      // the big one is still being written may leave no close code to read.
      if (&c.frame == &deep) {
        EXPECT_EQ(b.ws.EndCode(), 1008) << c.name;
      }
      EXPECT_FALSE(server->FindSession(b.tab.sid)->Ended()) << c.name << ": the session stays for the tab";
      Browser again;
      // The session goes on with its numbering, so the new socket takes over the ids and the last
      // seq along with the tab.
      again.tab = b.tab;
      again.ids = b.ids;
      again.seq = b.seq;
      again.ws.Connect(port, "/s/" + b.tab.sid + "/ws", b.tab.cookie);
      again.Event("edtValor", "change", "de volta");
      EXPECT_NE(again.UntilAck().dump().find("de volta"), std::string::npos) << c.name << ": the tab comes back";
    } else {
      ASSERT_FALSE(frames.empty()) << c.name;
      auto told = nlohmann::json::parse(frames.front());
      // An ended session passes on the text given to Terminate, while an unknown one gets the
      // general text.
      EXPECT_EQ(told["msg"], c.sender == kEnded ? "Sessão recusada." : kTextoSessaoInvalida) << c.name;
      // The frame was never read: reading it would have closed with 1008 or 1009.
      EXPECT_TRUE(b.ws.EndCode() == 1000 || b.ws.EndCode() == -1) << c.name << ": " << b.ws.EndCode();
    }
    EXPECT_EQ(HttpRequest(port, "GET", "/status").status, 200) << c.name;
    other.Event("edtValor", "change", c.name);
    EXPECT_NE(other.UntilAck().dump().find(c.name), std::string::npos) << c.name << ": the other tab keeps working";
  }
}

TEST_F(ServerTest, StartUpRemovesSessionFoldersOfAnEarlierRun) {
  // The removal happens at start-up, so the folders are laid out while no server runs and Start is
  // then called again.
  server.reset();
  // Thirty-two hexadecimal digits, the form of a session id. The nested folder with a file in it
  // makes sure that the whole tree goes.
  const auto stale = cache.path() / "0123456789abcdef0123456789abcdef";
  std::filesystem::create_directories(stale / "sub");
  std::ofstream(stale / "sub" / "BPA_0124.rem") << "linha";
  std::filesystem::create_directories(cache.path() / "outra");
  Start();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(cache.path() / "outra")) << "only folders named as sessions are";
}

// Without a folder of its settings the server keeps its files in one of its own under the temporary
// directory, gone when it stops; a configured folder stays.
TEST_F(ServerTest, TheServersOwnCacheFolderGoesWhenItStops) {
  // Repeats the name the server builds from the process id, so the two must change together.
  const auto own = std::filesystem::temp_directory_path() / ("orvalune-cache-" + std::to_string(::getpid()));
  server->Stop();
  EXPECT_TRUE(std::filesystem::exists(cache.path()));
  server.reset();
  // cache_dir is left unset, which is what makes the server use its own folder. The fixture's
  // server is gone by now.
  ServerOptions options;
  options.port = 0;
  Server alone(options, [](Session&, const QueryParams&) -> std::unique_ptr<Form> { return std::make_unique<TfrmRede>(); });
  alone.Start();
  ASSERT_FALSE(OpenTab(alone.Port(), "?user=abc").sid.empty());
  EXPECT_TRUE(std::filesystem::is_directory(own));
  alone.Stop();
  EXPECT_FALSE(std::filesystem::exists(own));
}

TEST_F(ServerTest, CacheFilesAreServedOnlyToTheirSession) {
  Browser b;
  b.Open(port);
  // Read for its side effect: it teaches the browser the button's id.
  b.Until([](const nlohmann::json& f) { return f.dump().find("btnBaixar") != std::string::npos; });
  b.Event("btnBaixar", "click");
  auto frame = b.UntilAck();
  std::string url = b.OpValue(frame, "download", "url");
  // The dl parameter carries the name the browser is to save the file under.
  ASSERT_EQ(url, "/s/" + b.tab.sid + "/cache/BPA_0124.rem?dl=BPA_0124.rem");

  auto own = HttpRequest(port, "GET", url, b.tab.cookie);
  EXPECT_EQ(own.status, 200);
  EXPECT_EQ(own.body, "linha 1\r\n");
  // Only the start is compared, so the header may go on after the plain file name.
  EXPECT_EQ(own.headers["content-disposition"].rfind("attachment; filename=\"BPA_0124.rem\"", 0), 0u);
  EXPECT_EQ(own.headers["content-type"].rfind("text/plain", 0), 0u);

  auto other = OpenTab(port);
  const std::string base = "/s/" + b.tab.sid + "/cache/";
  struct Case {
    std::string target, cookie;
    int status;
  };
  // A missing or foreign cookie gets 404, the same as a file that doesn't exist. Names that decode
  // to a slash, a backslash or two dots are turned down with 400 even for the session's own tab.
  const Case cases[] = {
      {url, "", 404},
      {url, other.cookie, 404},
      {"/s/" + other.sid + "/cache/BPA_0124.rem", other.cookie, 404},  // not in the other's folder
      {base + "..%2f..%2fetc%2fpasswd", b.tab.cookie, 400},
      {base + "%2e%2e", b.tab.cookie, 400},
      {base + "sub%5cx.txt", b.tab.cookie, 400},
      {base + "inexistente.txt", b.tab.cookie, 404},
  };
  for (const auto& cs : cases) EXPECT_EQ(HttpRequest(port, "GET", cs.target, cs.cookie).status, cs.status) << cs.target;
}

TEST_F(ServerTest, APrivateUploadIsHandedOverInMemoryAndNeverWritten) {
  Browser b;
  b.Open(port);
  b.Until([](const nlohmann::json& f) { return f.dump().find("btnEnviarPrivado") != std::string::npos; });
  // The address names the session and the id of the upload control, so the form must have been
  // read first.
  const std::string url = "/s/" + b.tab.sid + "/upload/" + b.ids["upPrivado"];
  auto post = [&](const std::string& name, const std::string& body) {
    return HttpRequest(port, "POST", url, b.tab.cookie, body, {{"X-File-Name", name}}).status;
  };
  EXPECT_EQ(post("a.pfx", "abc"), 403);  // nobody asked for a file
  b.Event("btnEnviarPrivado", "click");
  b.UntilAck();
  // Too large for the limit of 16, but the refusal leaves the dialog open: the next file, sent
  // without another click, is accepted.
  EXPECT_EQ(post("a.pfx", "01234567890123456789"), 413);
  EXPECT_EQ(post("a.pfx", "SEGREDO-PFX"), 200);
  auto done = b.Until([](const nlohmann::json& f) { return f.dump().find("memoria:a.pfx:SEGREDO-PFX") != std::string::npos; });
  EXPECT_FALSE(done.is_null());
  // The session's folder may not exist at all. If it does, folders inside it are fine but a single
  // regular file would mean that the upload touched the disk.
  if (std::filesystem::exists(cache.path() / b.tab.sid)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(cache.path() / b.tab.sid)) {
      EXPECT_FALSE(e.is_regular_file()) << e.path();
    }
  }
  EXPECT_EQ(post("b.pfx", "x"), 403);  // one file per dialog
}

TEST_F(ServerTest, UploadsNeedTheDialogOpenAndMeetTheFilterAndTheLimit) {
  Browser b;
  b.Open(port);
  b.Until([](const nlohmann::json& f) { return f.dump().find("btnEnviar") != std::string::npos; });
  const std::string url = "/s/" + b.tab.sid + "/upload/" + b.ids["upArquivo"];
  auto post = [&](const std::string& name, const std::string& body, const std::string& cookie) {
    return HttpRequest(port, "POST", url, cookie, body, {{"X-File-Name", name}}).status;
  };
  EXPECT_EQ(post("a.txt", "abc", b.tab.cookie), 403);  // nobody asked for a file

  b.Event("btnEnviar", "click");
  auto frame = b.UntilAck();
  // The text for an oversized file travels with the operation, so the browser has it at hand when
  // the dialog opens.
  EXPECT_EQ(b.OpValue(frame, "upload", "maxmsg"), "Arquivo ultrapassa o tamanho máximo permitido!");
  // Three refusals for three reasons, no cookie, a type outside *.txt and 11 bytes against a limit
  // of 10; none of them uses up the dialog, as the accepted file after them shows.
  EXPECT_EQ(post("a.txt", "abc", ""), 404);
  EXPECT_EQ(post("a.zip", "abc", b.tab.cookie), 415);
  EXPECT_EQ(post("a.txt", "01234567890", b.tab.cookie), 413);
  // The folders encoded in the name are dropped: the handler sees "dados.txt", and the file lies
  // in the session's own folder.
  EXPECT_EQ(post("..%2F..%2Fdados.txt", "conteudo", b.tab.cookie), 200);
  auto done = b.Until([](const nlohmann::json& f) { return f.dump().find("dados.txt:conteudo") != std::string::npos; });
  EXPECT_FALSE(done.is_null());
  EXPECT_TRUE(std::filesystem::exists(cache.path() / b.tab.sid / "dados.txt"));
  EXPECT_EQ(post("b.txt", "x", b.tab.cookie), 403);  // one file per dialog
}

// The browser reports a failed send to an upload that handles failures: the handler gets its text and
// the dialog's permission to send ends.
TEST_F(ServerTest, AFailedUploadReachesItsHandlerAndEndsTheDialog) {
  Browser b;
  b.Open(port);
  b.Until([](const nlohmann::json& f) { return f.dump().find("btnEnviarFalha") != std::string::npos; });
  // Gives the whole upload operation, not one value of it as OpValue does, or a null value when
  // the frame has none.
  auto upload_op = [](const nlohmann::json& frame) {
    for (const auto& o : frame["ops"])
      if (o["op"] == "upload") return o;
    return nlohmann::json();
  };
  b.Event("btnEnviar", "click");
  // upArquivo has no OnError, so its operation must not ask the browser to report failures.
  EXPECT_FALSE(upload_op(b.UntilAck()).contains("onerror"));
  b.Event("btnEnviarFalha", "click");
  EXPECT_EQ(upload_op(b.UntilAck()).value("onerror", false), true);
  b.Event("upFalha", "error", "Tipo de arquivo não permitido.");
  auto shown = b.Until([](const nlohmann::json& f) { return f.dump().find("falhou:") != std::string::npos; });
  EXPECT_NE(shown.dump().find("falhou:Tipo de arquivo não permitido."), std::string::npos) << shown.dump();
  const std::string url = "/s/" + b.tab.sid + "/upload/" + b.ids["upFalha"];
  // The control and the cookie are right, so the 403 comes from the reported failure having closed
  // the dialog.
  EXPECT_EQ(HttpRequest(port, "POST", url, b.tab.cookie, "x", {{"X-File-Name", "a.txt"}}).status, 403);
}

TEST_F(ServerTest, AnIdleSessionExpiresAndItsSocketIsTold) {
  server.reset();
  // The 300 ms are well within the three seconds a single Receive waits, so the notice arrives
  // before the client gives up.
  Start([](ServerOptions& o) { o.session_timeout = std::chrono::milliseconds(300); });
  Browser b;
  b.Open(port);
  auto frame = b.Until([](const nlohmann::json& f) { return f["t"] == "invalid"; });
  ASSERT_FALSE(frame.is_null());
  EXPECT_EQ(frame["msg"], "Sessão inválida... tempo da sessão expirou.");
  // The socket is told first and the session leaves the list a little later, so up to two seconds
  // are allowed for it.
  for (int i = 0; i < 100 && server->SessionCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(server->SessionCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(cache.path() / b.tab.sid));
}

// Waits up to five seconds for `done`.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 250; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Looks once more after the last pause, so a condition that came true during it still counts.
  return done();
}

// Searches the dumped text, which nlohmann writes without spaces by default; the pattern has none
// either.
bool ShowsMainForm(const nlohmann::json& f) { return f.dump().find(R"("mode":"main")") != std::string::npos; }

// Sessions refused by their factory take no place; live ones do, until they end.
TEST_F(ServerTest, BeyondTheMostSessionsANewTabIsToldToComeBackLater) {
  server.reset();
  Start([](ServerOptions& o) { o.max_sessions = 2; });
  // Three refused sessions against a limit of two: if they kept their places, the two tabs opened
  // next would not get in. Each is awaited until it has ended, so that none still holds a place
  // when the next one opens.
  for (int i = 0; i < 3; ++i) {
    auto refused = OpenTab(port, "?fim=1");
    ASSERT_TRUE(Eventually([&] { return server->FindSession(refused.sid)->Ended(); }));
  }
  Browser first, second;
  first.Open(port);
  second.Open(port);
  ASSERT_FALSE(first.Until(ShowsMainForm).is_null());
  ASSERT_FALSE(second.Until(ShowsMainForm).is_null());

  auto page = HttpRequest(port, "GET", "/?user=abc");
  EXPECT_EQ(page.status, 503);
  EXPECT_NE(page.body.find(kTextoLimiteSessoes), std::string::npos) << page.body;
  // No cookie means that no session was made for the tab turned away.
  EXPECT_EQ(page.headers.count("set-cookie"), 0u);
  second.Event("edtValor", "change", "ainda aqui");
  EXPECT_NE(second.UntilAck().dump().find("ainda aqui"), std::string::npos) << "the open sessions go on";

  // The tab says goodbye, which ends its session without waiting for a time-out.
  first.ws.Send(R"({"bye":1})");
  ASSERT_TRUE(Eventually([&] { return server->FindSession(first.tab.sid)->Ended(); }));
  EXPECT_EQ(HttpRequest(port, "GET", "/?user=abc").status, 200) << "an ended session gives its place back";
}

// One tab closes and never comes back, one comes back within the grace period with a page loaded again,
// and one never opens its socket: the first and the last end with their folders, the second goes on with
// its forms sent whole, its typed value in them.
TEST_F(ServerTest, ASessionWaitsForItsTabOnlyTheGracePeriod) {
  server.reset();
  Start([](ServerOptions& o) { o.reconnect_grace = std::chrono::milliseconds(1000); });
  Browser gone, back;
  gone.Open(port);
  back.Open(port);
  ASSERT_FALSE(gone.Until(ShowsMainForm).is_null());
  ASSERT_FALSE(back.Until(ShowsMainForm).is_null());
  auto never = OpenTab(port);
  back.Event("edtValor", "change", "digitado antes");
  ASSERT_FALSE(back.UntilAck().is_null());
  // The folders are there before the sockets close, so finding them gone later proves that they
  // were removed.
  for (const auto& sid : {gone.tab.sid, back.tab.sid, never.sid}) {
    ASSERT_TRUE(std::filesystem::exists(cache.path() / sid)) << sid;
  }
  gone.ws.Close();
  back.ws.Close();
  auto closed = std::chrono::steady_clock::now();

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Browser reloaded;
  // Takes over only the tab's id and cookie. ids and seq start empty, as they do in a page loaded
  // afresh, unlike the reconnecting tab of the crafted-message test, which goes on counting.
  reloaded.tab = back.tab;
  reloaded.ws.Connect(port, "/s/" + back.tab.sid + "/ws?inteira=1", back.tab.cookie);
  auto whole = reloaded.Until(ShowsMainForm);
  ASSERT_FALSE(whole.is_null()) << "the forms come whole to the page loaded again";
  EXPECT_NE(whole.dump().find("digitado antes"), std::string::npos) << whole.dump();
  // On a machine slow enough to overrun the grace period the test stops here, with the reason,
  // rather than at a puzzling check further on.
  ASSERT_LT(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(1000)) << "came back in time";

  // Covers both ways of ending: a socket that was closed and one that was never opened.
  ASSERT_TRUE(Eventually([&] { return !server->FindSession(gone.tab.sid) && !server->FindSession(never.sid); }));
  EXPECT_FALSE(std::filesystem::exists(cache.path() / gone.tab.sid));
  EXPECT_FALSE(std::filesystem::exists(cache.path() / never.sid));
  // Well past the grace period, the session whose tab came back stays, and the page's events count from 1.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_NE(server->FindSession(back.tab.sid), nullptr);
  EXPECT_FALSE(server->FindSession(back.tab.sid)->Ended());
  EXPECT_TRUE(std::filesystem::exists(cache.path() / back.tab.sid));
  // This event bears number 1, which the page used before the reload had sent already; it is
  // carried out because the count began anew with the reload.
  reloaded.Event("edtValor", "change", "depois de recarregar");
  EXPECT_NE(reloaded.UntilAck().dump().find("depois de recarregar"), std::string::npos);

  // A tab that comes back after the grace period finds its session gone.
  reloaded.ws.Close();
  // With this socket closed the grace period runs again, this time to its end.
  ASSERT_TRUE(Eventually([&] { return !server->FindSession(back.tab.sid); }));
  WsClient late;
  late.Connect(port, "/s/" + back.tab.sid + "/ws?inteira=1", back.tab.cookie);
  auto told = late.Receive();
  ASSERT_TRUE(told);
  EXPECT_EQ(nlohmann::json::parse(*told)["msg"], kTextoSessaoInvalida);
}

}  // namespace
}  // namespace orv::web
