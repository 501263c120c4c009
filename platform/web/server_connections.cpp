// The HTTP and WebSocket connections, plain or over TLS: the one translation unit that includes Boost.Beast.
#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/web/controls.h"
#include "platform/web/files.h"
#include "platform/web/json_out.h"
#include "platform/web/pages.h"
#include "platform/web/protocol.h"
#include "platform/web/server_impl.h"

namespace orv::web {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

// Serves one accepted socket until it closes. An HttpConn reads a header, picks a handler by
// method and path, writes the answer and returns to ReadHeader while the connection is kept alive;
// for an upload it swaps the header parser for one that stores or drops the body. An upgrade moves
// the stream into a WsConn, which passes text messages to its Session and writes the frames given
// to Send one at a time. Pending operations hold a shared pointer that keeps their connection
// alive, and handlers rely on the socket's strand instead of locks. TlsContext prepares the
// certificate and key.
constexpr std::chrono::seconds kHttpTimeout{30};
// The body of a refused upload up to this size is read and dropped, so that the browser reads the answer
// and the connection goes on; a larger one closes the connection.
constexpr std::uint64_t kDescarteMaximo = std::uint64_t(256) << 20;

// Browser libraries served from the client's npm packages, by the name the page asks for.
const std::map<std::string, std::string>& Libraries() {
  // Looked up by exact name, so a request picks an entry and does not supply a path. Built once,
  // on the first call.
  static const std::map<std::string, std::string> libs = {
      {"inputmask.min.js", "node_modules/inputmask/dist/inputmask.min.js"},
      {"humane.min.js", "node_modules/humane-js/humane.min.js"},
      {"humane-libnotify.css", "node_modules/humane-js/themes/libnotify.css"},
      {"echarts.min.js", "node_modules/echarts/dist/echarts.min.js"},
      {"w3.css", "node_modules/w3-css/w3.css"},
      // The icons' style sheet asks for its fonts beside its own folder.
      {"fa/css/all.min.css", "node_modules/@fortawesome/fontawesome-free/css/all.min.css"},
      {"fa/webfonts/fa-solid-900.woff2", "node_modules/@fortawesome/fontawesome-free/webfonts/fa-solid-900.woff2"},
      {"fa/webfonts/fa-solid-900.ttf", "node_modules/@fortawesome/fontawesome-free/webfonts/fa-solid-900.ttf"},
      {"fa/webfonts/fa-regular-400.woff2", "node_modules/@fortawesome/fontawesome-free/webfonts/fa-regular-400.woff2"},
      {"fa/webfonts/fa-regular-400.ttf", "node_modules/@fortawesome/fontawesome-free/webfonts/fa-regular-400.ttf"},
      {"fa/webfonts/fa-brands-400.woff2", "node_modules/@fortawesome/fontawesome-free/webfonts/fa-brands-400.woff2"},
      {"fa/webfonts/fa-brands-400.ttf", "node_modules/@fortawesome/fontawesome-free/webfonts/fa-brands-400.ttf"},
      {"fa/webfonts/fa-v4compatibility.woff2",
       "node_modules/@fortawesome/fontawesome-free/webfonts/fa-v4compatibility.woff2"},
      {"fa/webfonts/fa-v4compatibility.ttf",
       "node_modules/@fortawesome/fontawesome-free/webfonts/fa-v4compatibility.ttf"},
  };
  return libs;
}

// Takes one part of the header per turn. For "a=1; orv_x=2" and the name orv_x, the first part is
// "a=1"; the second begins with a space, which is trimmed before the names are compared. The value
// runs to the next semicolon and may hold further '=' signs. The first match wins, and an absent
// name gives an empty string.
std::string CookieValue(std::string_view header, const std::string& name) {
  while (!header.empty()) {
    size_t semi = header.find(';');
    std::string_view part = header.substr(0, semi);
    header = semi == std::string_view::npos ? std::string_view{} : header.substr(semi + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    size_t eq = part.find('=');
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
  }
  return {};
}

// Folds the differences of all bytes into `diff` instead of stopping at the first, so the time
// taken does not tell how much of the two matches. Two empty strings do not match: without the
// cookie CookieValue gives an empty string, which is refused whatever the key.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string CookieName(const std::string& sid) { return "orv_" + sid; }

// --- the tab's socket ------------------------------------------------------------------------------

template <class Stream>
class WsConn : public Channel, public std::enable_shared_from_this<WsConn<Stream>> {
 public:
  // `fresh_page`: the tab was loaded again and asks for the session's forms whole.
  WsConn(Stream stream, std::shared_ptr<Server::Impl> server, std::shared_ptr<Session> session, bool fresh_page)
      : ws_(std::move(stream)), server_(std::move(server)), session_(std::move(session)), fresh_page_(fresh_page) {
    // The count follows the object's life, so no path that drops the socket has to give the place
    // back.
    ++server_->connections;
  }
  ~WsConn() override { --server_->connections; }

  // Answers the upgrade request that HttpConn has already read. The options are set before
  // async_accept, so that they hold from the handshake on; a message over the limit ends the read
  // with an error.
  template <class Request>
  void Run(const Request& req) {
    // The socket's own time-outs take over from the HTTP request's.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(server_->options.max_message);
    ws_.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
  }

  // May be called from any thread: the frame is posted to the socket's strand, where `out_` and
  // `writing_` are touched. A write starts only when none is under way, because the WebSocket
  // stream allows one at a time; otherwise DoWrite's handler picks the frame up. Frames leave in
  // the order they were queued.
  void Send(std::string frame) override {
    net::post(ws_.get_executor(), [self = this->shared_from_this(), f = std::move(frame)]() mutable {
      self->out_.push_back(std::move(f));
      if (!self->writing_) self->DoWrite();
    });
  }

  // Closes after the queued frames. When Send and Close are called in a row, Send's handler runs
  // first and starts the write, so Close finds `writing_` set and leaves the closing to DoWrite's
  // handler, once the queue is empty.
  void Close() override {
    net::post(ws_.get_executor(), [self = this->shared_from_this()] {
      self->close_after_ = true;
      if (!self->writing_) self->DoClose();
    });
  }

 private:
  // The socket of an unknown or ended session is told so and closed before anything it sends is read.
  void OnAccept(beast::error_code ec) {
    if (ec) return Gone();
    if (!session_) {
      JsonOut j;
      j.Obj().Field("t", "invalid").Field("msg", kTextoSessaoInvalida).EndObj();
      Send(j.Take());
      return Close();
    }
    session_->Attach(this->shared_from_this(), fresh_page_);  // an ended session sends its end text and closes
    if (!session_->Ended()) DoRead();
  }

  void DoRead() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Gone();
      if (self->session_->Ended()) return self->Close();
      // A binary message counts as accepted but is dropped. Text is copied into a string before
      // the buffer is consumed, since the next read uses the buffer again.
      bool accepted = !self->ws_.got_text() || self->session_->Deliver(beast::buffers_to_string(self->buffer_.data()));
      self->buffer_.consume(self->buffer_.size());
      // A message that is no event closes this socket only; the session stays for the tab to come back.
      if (!accepted) {
        self->close_code_ = websocket::close_code::policy_error;
        return self->Close();
      }
      self->DoRead();
    });
  }

  void DoWrite() {
    writing_ = true;
    ws_.text(true);
    // The front frame stays in the queue until its write completes, because async_write reads from
    // it; push_back on a deque does not move the elements already there.
    ws_.async_write(net::buffer(out_.front()), [self = this->shared_from_this()](beast::error_code ec, size_t) {
      self->out_.pop_front();
      if (ec) {
        self->writing_ = false;
        self->out_.clear();
        return self->Gone();
      }
      if (!self->out_.empty()) return self->DoWrite();
      self->writing_ = false;
      if (self->close_after_) self->DoClose();
    });
  }

  void DoClose() {
    // Both Close and DoWrite's handler can get here, and the closing handshake must be started
    // once.
    if (closed_) return;
    closed_ = true;
    ws_.async_close(close_code_, [self = this->shared_from_this()](beast::error_code) { self->Gone(); });
  }

  void Gone() {
    if (session_) session_->Detach(this);
  }

  websocket::stream<Stream> ws_;
  std::shared_ptr<Server::Impl> server_;
  std::shared_ptr<Session> session_;
  bool fresh_page_;
  beast::flat_buffer buffer_;
  std::deque<std::string> out_;
  bool writing_ = false;
  bool close_after_ = false;
  bool closed_ = false;
  websocket::close_code close_code_ = websocket::close_code::normal;
};

// --- HTTP, plain or over TLS ---------------------------------------------------------------------------

template <class Stream>
class HttpConn : public std::enable_shared_from_this<HttpConn<Stream>> {
 public:
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  // `args` make the stream: the accepted socket, and for TLS the server's context.
  template <class... Args>
  explicit HttpConn(std::shared_ptr<Server::Impl> server, Args&&... args)
      : stream_(std::forward<Args>(args)...), server_(std::move(server)) {
    ++server_->connections;
  }
  ~HttpConn() {
    // `counted_` is false once Upgrade has given the place back, so one socket is not subtracted
    // twice.
    if (counted_) --server_->connections;
  }

  void Start() {
    if constexpr (kTls) {
      // The handshake has a deadline of its own, so a client that connects and stays silent is
      // dropped after 30 seconds; ReadHeader then sets a new one.
      beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
      stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
        if (ec) return self->Shutdown();
        self->ReadHeader();
      });
    } else {
      ReadHeader();
    }
  }

 private:
  using HeaderParser = http::request_parser<http::empty_body>;
  using Request = http::request<http::empty_body>;

  // Starts the next request with a new parser, as a Beast parser reads one message. `buffer_` is
  // kept, because it may already hold bytes of that request. The deadline is set again too, and so
  // also bounds the idle wait between requests.
  void ReadHeader() {
    header_.emplace();
    header_->header_limit(16 * 1024);
    // The parser's own 1 MiB body limit would end an upload before its slot's limit is applied.
    header_->body_limit(std::numeric_limits<std::uint64_t>::max());
    beast::get_lowest_layer(stream_).expires_after(kHttpTimeout);
    http::async_read_header(stream_, buffer_, *header_,
                            [self = this->shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->Shutdown();
                              self->OnHeader();
                            });
  }

  // Upgrades and uploads are taken out first, because the paths below read no body and accept GET
  // and HEAD alone. A target "/s/ab/cache/x.pdf?dl=y" splits at the question mark into that path
  // and the query "dl=y".
  void OnHeader() {
    const Request& req = header_->get();
    keep_alive_ = req.keep_alive();
    head_ = req.method() == http::verb::head;
    std::string target(req.target());
    std::string path = target.substr(0, target.find('?'));
    std::string query = target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1);

    if (websocket::is_upgrade(req)) return Upgrade(req, path, query);
    if (req.method() == http::verb::post && path.rfind("/s/", 0) == 0 && path.find("/upload/") != std::string::npos) {
      return Upload(req, path);
    }
    // A body left unread would be taken for the start of the next request, so such a request is
    // refused and the connection closed. A Content-Length of 0 counts as no body.
    bool has_body = req.has_content_length() ? header_->content_length().value_or(0) > 0 : req.chunked();
    if (has_body || (req.method() != http::verb::get && req.method() != http::verb::head)) {
      return Text(http::status::method_not_allowed, "Método não permitido.", false);
    }
    // fetch_add returns the count before this request: with a limit of 500, a request that finds
    // 500 is refused. Its place is given back by hand, as `done` does not exist yet.
    if (server_->requests.fetch_add(1) >= server_->options.max_requests) {
      --server_->requests;
      return Html(http::status::service_unavailable, UnavailablePage(server_->options.title), "no-store");
    }
    struct Done {
      std::atomic<int>& n;
      ~Done() { --n; }
    } done{server_->requests};

    if (path == "/" || path == "/index.html") return OpenSession(query);
    if (path == "/status") return Status();
    if (path.rfind("/s/", 0) == 0) return CacheFile(req, path, query);
    return StaticFile(path, query);
  }

  // A new tab: its session, its cookie and the page that loads the client.
  void OpenSession(const std::string& query) {
    if (server_->stopping) return Html(http::status::service_unavailable, UnavailablePage(server_->options.title), "no-store");
    auto session = server_->NewSession(ParseQuery(query));
    if (!session) {
      return Html(http::status::service_unavailable, NoticePage(server_->options.title, kTextoLimiteSessoes), "no-store");
    }
    StartPageInfo info{server_->options.title, server_->stamp, session->Id(), server_->options.request_timeout,
                       server_->options.max_message};
    auto res = MakeString(http::status::ok, StartPage(info), "text/html; charset=utf-8");
    res->set(http::field::cache_control, "no-store");
    // The page is given the id and the cookie carries the key, so an address alone does not open a
    // session. The path limits the cookie to this session's own addresses, and HttpOnly keeps it
    // from scripts.
    res->set(http::field::set_cookie, CookieName(session->Id()) + "=" + session->Key() + "; Path=/s/" + session->Id() +
                                          "/; HttpOnly; SameSite=Strict" + (kTls ? "; Secure" : ""));
    Write(std::move(res));
  }

  void Status() {
    ServerStatus st;
    st.title = server_->options.title;
    st.stamp = server_->stamp;
    st.started = server_->started;
    {
      std::lock_guard lk(server_->mutex);
      st.sessions = server_->sessions.size();
    }
    st.connections = static_cast<size_t>(server_->connections.load());
    Html(http::status::ok, StatusPage(st), "no-store");
  }

  // "/s/<id>/<rest>": the session, when the request carries its cookie. An ended session is still
  // found by its socket (`even_ended`), which then receives the text the session ended with.
  std::shared_ptr<Session> Owner(const Request& req, const std::string& path, std::string& rest,
                                 bool even_ended = false) {
    // For "/s/ab12/cache/x.png" the search from position 3 finds the slash after the id: `id` is
    // "ab12" and `rest` is "cache/x.png". A path without that slash gives null.
    size_t slash = path.find('/', 3);
    if (slash == std::string::npos) return nullptr;
    std::string id = path.substr(3, slash - 3);
    rest = path.substr(slash + 1);
    auto session = server_->Find(id);
    if (!session || (session->Ended() && !even_ended)) return nullptr;
    auto cookie = req.find(http::field::cookie);
    // A wrong key gives the same null as an unknown id, so callers answer both alike.
    if (cookie == req.end() || !SameSecret(CookieValue(std::string_view(cookie->value().data(), cookie->value().size()), CookieName(id)), session->Key())) return nullptr;
    return session;
  }

  void CacheFile(const Request& req, const std::string& path, const std::string& query) {
    std::string rest;
    auto session = Owner(req, path, rest);
    if (!session) return Text(http::status::not_found, "Arquivo não encontrado.", true);
    if (rest.rfind("cache/", 0) != 0) return Text(http::status::not_found, "Arquivo não encontrado.", true);
    // Decoded before the check, so that an encoded slash is judged as the slash it becomes.
    std::string name = UrlDecode(rest.substr(6));
    if (!IsBareName(name)) return Text(http::status::bad_request, "Nome de arquivo inválido.", true);
    session->Touch();
    auto file = session->CacheDir() / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Text(http::status::not_found, "Arquivo não encontrado.", true);
    std::string disposition;
    auto params = ParseQuery(query);
    if (auto dl = params.find("dl"); dl != params.end()) {
      auto remote = BareName(dl->second);
      disposition = AttachmentDisposition(remote ? *remote : name);
    } else if (IsDownloadType(name)) {
      disposition = AttachmentDisposition(name);
    }
    SendFile(file, ContentType(name), "no-store", disposition);
  }

  void StaticFile(const std::string& raw_path, const std::string& query) {
    std::string path = UrlDecode(raw_path);
    if (path == "/favicon.ico") path = "/imgs/favicon.ico";  // asked by pages that name none
    const auto& root = server_->options.client_dir;
    if (path.rfind("/js/lib/", 0) == 0) {
      auto lib = Libraries().find(path.substr(8));
      if (lib == Libraries().end()) return Text(http::status::not_found, "Arquivo não encontrado.", true);
      return SendFile(root / lib->second, ContentType(lib->first), "public, max-age=31536000, immutable", "");
    }
    // Other folders under the client folder are not open here; files of node_modules are reached
    // through the table above. ResolveInside is given a relative path: "/css/a.css" goes in as
    // "css/a.css".
    bool allowed = path.rfind("/css/", 0) == 0 || path.rfind("/js/", 0) == 0 || path.rfind("/imgs/", 0) == 0;
    auto file = allowed ? ResolveInside(root, path.substr(1)) : std::nullopt;
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec)) {
      return Text(http::status::not_found, "Arquivo não encontrado.", true);
    }
    // The module's own files carry the start stamp: the stamped address may be kept long.
    auto params = ParseQuery(query);
    auto v = params.find("v");
    bool stamped = v != params.end() && v->second == server_->stamp;
    SendFile(*file, ContentType(path), stamped ? "public, max-age=31536000, immutable" : "no-cache", "");
  }

  void Upgrade(const Request& req, const std::string& path, const std::string& query) {
    std::string rest;
    // No HTTP refusal here: with a null session the upgrade goes on, and the tab is told over the
    // socket that its session is invalid.
    auto session = path.rfind("/s/", 0) == 0 ? Owner(req, path, rest, true) : nullptr;
    if (session && rest != "ws") session = nullptr;
    // Strictly greater, because this connection is itself in the count: with a limit of 1500, the
    // 1500th may still upgrade.
    if (server_->connections.load() > server_->options.max_connections) return Shutdown();
    // The socket moves to the WebSocket connection, which counts itself.
    counted_ = false;
    --server_->connections;
    bool fresh_page = ParseQuery(query).count("inteira") > 0;
    // `stream_` is moved from, so this object must start nothing more on it; it goes away when its
    // last handler returns.
    auto ws = std::make_shared<WsConn<Stream>>(std::move(stream_), server_, std::move(session), fresh_page);
    ws->Run(req);
  }

  // Judges the upload by its header: the session, the slot opened for the control, the file's
  // name, its extension and its size. Once these pass, the body is read into memory or into a
  // temporary file, as the slot asks.
  void Upload(const Request& req, const std::string& path) {
    std::string rest;
    auto session = Owner(req, path, rest);
    if (!session || rest.rfind("upload/", 0) != 0) return Refuse(http::status::not_found, "Sessão inválida.");
    std::string control = rest.substr(7);
    auto slot = session->FindUploadSlot(control);
    if (!slot) return Refuse(http::status::forbidden, "Envio de arquivo não solicitado.");
    std::string raw_name;
    if (auto h = req.find("X-File-Name"); h != req.end()) raw_name = UrlDecode(std::string(h->value()));
    auto name = BareName(raw_name);
    if (!name) return Refuse(http::status::bad_request, "Nome de arquivo inválido.");
    auto exts = FileUpload::FilterExtensions(slot->filter);
    // A filter without extensions accepts any name. Otherwise the lower-cased name must end with
    // one of them exactly as listed: "Foto.PNG" becomes "foto.png", which ends with ".png".
    if (!exts.empty()) {
      std::string lower = *name;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      bool ok = false;
      for (const auto& e : exts) {
        ok = ok || (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0);
      }
      if (!ok) return Refuse(http::status::unsupported_media_type, "Tipo de arquivo não permitido.");
    }
    // A limit of the slot wins even over a smaller one of the server; zero or less falls back to
    // max_upload, 1 GiB by default.
    int64_t limit = slot->max_size > 0 ? slot->max_size : server_->options.max_upload;
    auto length = header_->content_length();
    if (!length) return Text(http::status::length_required, "Tamanho do arquivo não informado.", false);
    if (static_cast<int64_t>(*length) > limit) return Refuse(http::status::payload_too_large, "Arquivo grande demais.");

    session->Touch();
    keep_alive_ = false;  // answers before the body is read leave it unread
    // Held by the connection, so the session outlives the transfer even if the server drops it
    // from the map.
    upload_session_ = session;
    upload_control_ = control;
    upload_name_ = *name;
    if (slot->in_memory) {
      // A limit is a must: the body lives in memory.
      if (slot->max_size <= 0) return Text(http::status::forbidden, "Envio de arquivo não solicitado.", false);
      // Turns the header parser into one with a body, keeping what was parsed. `header_`, and the
      // `req` that refers into it, must not be used afterwards.
      upload_memoria_.emplace(std::move(*header_));
      upload_memoria_->body_limit(static_cast<std::uint64_t>(limit));
      beast::get_lowest_layer(stream_).expires_after(std::chrono::minutes(5));
      http::async_read(
          stream_, buffer_, *upload_memoria_,
          [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnUploadedMemoria(ec); });
      return;
    }
    // Placed beside the final file, so the rename in OnUploaded stays within one folder. The new
    // id keeps two uploads apart, and a half-received file does not show under its own name.
    upload_temp_ = session->CacheDir() / (".envio-" + NewSessionId());
    upload_.emplace(std::move(*header_));
    upload_->body_limit(static_cast<std::uint64_t>(limit));
    beast::error_code ec;
    upload_->get().body().open(upload_temp_.c_str(), beast::file_mode::write, ec);
    if (ec) return Text(http::status::internal_server_error, "Não foi possível gravar o arquivo.", false);
    beast::get_lowest_layer(stream_).expires_after(std::chrono::minutes(30));
    http::async_read(stream_, buffer_, *upload_,
                     [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnUploaded(ec); });
  }

  // Hands the bytes to the control's OnReceived through Post, and wipes both the string and the
  // read buffer. The string sits behind a shared pointer, so copies of the posted closure refer to
  // the same bytes and one wipe clears them.
  void OnUploadedMemoria(beast::error_code ec) {
    auto bytes = std::make_shared<std::string>(std::move(upload_memoria_->get().body()));
    upload_memoria_.reset();
    // The connection's read buffer held the body on its way: its whole storage is wiped.
    buffer_.consume(buffer_.size());
    if (buffer_.capacity() > 0) {
      auto area = buffer_.prepare(buffer_.capacity());
      OPENSSL_cleanse(area.data(), area.size());
    }
    auto apaga = [](std::string& b) {
      // clear alone leaves the bytes in memory, and an optimizer may drop a memset whose result is
      // not read; OPENSSL_cleanse is kept.
      if (!b.empty()) OPENSSL_cleanse(b.data(), b.size());
      b.clear();
    };
    if (ec) {
      apaga(*bytes);
      if (ec == http::error::body_limit) return Text(http::status::payload_too_large, "Arquivo grande demais.", false);
      return Shutdown();
    }
    upload_session_->CloseUploadSlot(upload_control_);
    auto* s = upload_session_.get();
    // For the upload's control: held with its form's events while another form works alone.
    s->Post(
        [s, control = upload_control_, name = upload_name_, bytes, apaga] {
          // Looked up when the closure runs: if the control is gone by then, or is no FileUpload,
          // the bytes are just wiped.
          auto* up = dynamic_cast<FileUpload*>(s->FindControl(control));
          try {
            if (up && up->OnReceived) up->OnReceived(name, *bytes);
          } catch (...) {
            apaga(*bytes);
            throw;
          }
          apaga(*bytes);
        },
        upload_control_);
    upload_session_.reset();
    Text(http::status::ok, "ok", false);
  }

  // An upload answered before its body is stored: the body is read and dropped first, so that the
  // browser, still sending, gets the answer and the connection stays open for the next request.
  void Refuse(http::status status, const std::string& text) {
    auto length = header_->content_length();
    if (!length || *length > kDescarteMaximo) return Text(status, text, false);
    refused_status_ = status;
    refused_text_ = text;
    discard_.emplace(std::move(*header_));
    discard_->body_limit(kDescarteMaximo);
    beast::get_lowest_layer(stream_).expires_after(std::chrono::minutes(5));
    Discard();
  }

  // Each turn refills the same 64 KiB, so a large body takes no more memory than a small one.
  // need_buffer reports that the block is full, not a failure, and reading goes on until the
  // parser is done: a body of 100 KiB takes one turn of 64 and one of 36.
  void Discard() {
    discard_->get().body().data = scratch_.data();
    discard_->get().body().size = scratch_.size();
    http::async_read(stream_, buffer_, *discard_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec == http::error::need_buffer) ec = {};
      if (ec) return self->Shutdown();
      if (!self->discard_->is_done()) return self->Discard();
      self->discard_.reset();
      self->Text(self->refused_status_, self->refused_text_, self->keep_alive_);
    });
  }

  void OnUploaded(beast::error_code ec) {
    upload_->get().body().close();
    std::error_code fec;
    if (ec) {
      std::filesystem::remove(upload_temp_, fec);
      if (ec == http::error::body_limit) return Text(http::status::payload_too_large, "Arquivo grande demais.", false);
      return Shutdown();
    }
    auto final_path = upload_session_->CacheDir() / upload_name_;
    // Puts the finished file in place in one step; an earlier file of the same name is replaced.
    std::filesystem::rename(upload_temp_, final_path, fec);
    if (fec) {
      std::filesystem::remove(upload_temp_, fec);
      return Text(http::status::internal_server_error, "Não foi possível gravar o arquivo.", false);
    }
    // Reached after the rename, so a failed upload leaves the slot as it was.
    upload_session_->CloseUploadSlot(upload_control_);
    auto* s = upload_session_.get();
    s->Post(
        [s, control = upload_control_, name = upload_name_, final_path] {
          auto* up = dynamic_cast<FileUpload*>(s->FindControl(control));
          if (up && up->OnCompleted) up->OnCompleted(name, final_path);
        },
        upload_control_);
    upload_session_.reset();
    Text(http::status::ok, "ok", false);
  }

  // --- answers ---------------------------------------------------------------------------------------

  std::shared_ptr<http::response<http::string_body>> MakeString(http::status status, std::string body,
                                                                const std::string& type) {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::server, "orvalune");
    res->set(http::field::content_type, type);
    res->set("X-Content-Type-Options", "nosniff");
    res->keep_alive(keep_alive_);
    res->body() = std::move(body);
    res->prepare_payload();
    return res;
  }

  void Text(http::status status, const std::string& text, bool keep_alive) {
    auto res = MakeString(status, text, "text/plain; charset=utf-8");
    res->set(http::field::cache_control, "no-store");
    // The argument can end the connection but cannot keep it open when `keep_alive_` is false,
    // which MakeString has already applied.
    if (!keep_alive) res->keep_alive(false);
    Write(std::move(res));
  }

  void Html(http::status status, std::string html, const char* cache) {
    auto res = MakeString(status, std::move(html), "text/html; charset=utf-8");
    res->set(http::field::cache_control, cache);
    Write(std::move(res));
  }

  void SendFile(const std::filesystem::path& file, const std::string& type, const char* cache,
                const std::string& disposition) {
    beast::error_code ec;
    http::file_body::value_type body;
    body.open(file.c_str(), beast::file_mode::scan, ec);
    if (ec) return Text(http::status::not_found, "Arquivo não encontrado.", true);
    auto size = body.size();
    bool head = head_;
    auto res = std::make_shared<http::response<http::file_body>>(
        std::piecewise_construct, std::make_tuple(std::move(body)), std::make_tuple(http::status::ok, 11));
    res->set(http::field::server, "orvalune");
    res->set(http::field::content_type, type);
    res->set(http::field::cache_control, cache);
    res->set("X-Content-Type-Options", "nosniff");
    if (!disposition.empty()) res->set(http::field::content_disposition, disposition);
    res->content_length(size);
    res->keep_alive(keep_alive_);
    // HEAD gets the file's headers, its length included, and no body; the file response is dropped
    // unsent.
    if (head) {
      auto empty = std::make_shared<http::response<http::empty_body>>(res->base());
      empty->content_length(size);
      return Write(std::move(empty));
    }
    Write(std::move(res));
  }

  template <class Response>
  void Write(std::shared_ptr<Response> res) {
    bool keep = res->keep_alive();
    // The handler captures `res`, because async_write reads from it until it completes. The next
    // header is read only then, so requests sent ahead are answered in order.
    http::async_write(stream_, *res, [self = this->shared_from_this(), res, keep](beast::error_code ec, size_t) {
      if (ec || !keep) return self->Shutdown();
      self->ReadHeader();
    });
  }

  // Ends the sending half. Its callers start nothing more, so the last shared pointer goes and
  // destroying the stream closes the socket.
  void Shutdown() {
    beast::error_code ec;
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  Stream stream_;
  std::shared_ptr<Server::Impl> server_;
  beast::flat_buffer buffer_;
  std::optional<HeaderParser> header_;
  std::optional<http::request_parser<http::file_body>> upload_;
  std::optional<http::request_parser<http::string_body>> upload_memoria_;
  std::optional<http::request_parser<http::buffer_body>> discard_;
  std::array<char, 64 * 1024> scratch_{};
  http::status refused_status_ = http::status::ok;
  std::string refused_text_;
  std::shared_ptr<Session> upload_session_;
  std::string upload_control_;
  std::string upload_name_;
  std::filesystem::path upload_temp_;
  bool counted_ = true;
  bool keep_alive_ = false;
  bool head_ = false;
};

// Whether `pem` holds certificates and nothing else: the chain's reader would skip anything else in it
// without a word.
bool SoCertificados(const std::string& pem) {
  // Compares the blocks announced with the certificates read. Two certificates and a key make 3
  // blocks but 2 certificates, so the text is rejected; so is one whose second certificate is
  // damaged, where reading stops at 1 of 2.
  size_t blocos = 0;
  for (size_t p = pem.find("-----BEGIN "); p != std::string::npos; p = pem.find("-----BEGIN ", p + 1)) ++blocos;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return false;
  size_t lidos = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_free(cert);
    ++lidos;
  }
  BIO_free(bio);
  // The loop ends on a failed read, whose error would stay in OpenSSL's queue for this thread and
  // could be taken for that of a later call.
  ERR_clear_error();
  return lidos > 0 && lidos == blocos;
}

}  // namespace

std::shared_ptr<ssl::context> TlsContext(const ServerOptions& options) {
  // Null makes ServeConnection use plain HTTP. Past this point the context is returned complete or
  // an exception leaves Start.
  if (options.tls_certificate.empty()) return nullptr;
  auto ler = [](const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (texto.empty()) throw std::runtime_error("O arquivo " + arquivo.string() + " não pôde ser lido ou está vazio.");
    return texto;
  };
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_server);
  ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                   ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  // The certificate first, then the chain's certificates.
  std::string cadeia = ler(options.tls_certificate);
  if (!options.tls_chain.empty()) {
    const std::string raiz = ler(options.tls_chain);
    if (!SoCertificados(raiz))
      throw std::runtime_error("A cadeia " + options.tls_chain.string() + " não pôde ser lida: ela deve conter só certificados PEM.");
    // The line break keeps the chain's first BEGIN line from joining the certificate's last line
    // when that file ends without one.
    cadeia += "\n" + raiz;
  }
  beast::error_code ec;
  ctx->use_certificate_chain(net::buffer(cadeia), ec);
  if (ec) {
    throw std::runtime_error("O certificado " + options.tls_certificate.string() +
                             (options.tls_chain.empty() ? "" : " ou a cadeia " + options.tls_chain.string()) +
                             " não pôde ser lido: " + ec.message() + ".");
  }
  std::string chave = ler(options.tls_key);
  ctx->use_private_key(net::buffer(chave), ssl::context::pem, ec);
  // Wiped right after use, before the check that may throw; the context has its own form of the
  // key by then.
  OPENSSL_cleanse(chave.data(), chave.size());
  if (ec || SSL_CTX_check_private_key(ctx->native_handle()) != 1) {
    throw std::runtime_error("A chave " + options.tls_key.string() + " não corresponde ao certificado " +
                             options.tls_certificate.string() + ".");
  }
  return ctx;
}

void ServeConnection(tcp::socket socket, std::shared_ptr<Server::Impl> server) {
  if (server->tls) {
    // Taken before `server` is moved from. The connection holds the server, which holds the
    // context, so the reference stays valid while the connection runs.
    ssl::context& ctx = *server->tls;
    std::make_shared<HttpConn<TlsStream>>(std::move(server), std::move(socket), ctx)->Start();
  } else {
    std::make_shared<HttpConn<beast::tcp_stream>>(std::move(server), std::move(socket))->Start();
  }
}

}  // namespace orv::web
