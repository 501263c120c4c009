#include "tests/platform/web/net_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <stdexcept>

namespace orv::web::test {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

HttpAnswer HttpRequest(unsigned short port, const std::string& method, const std::string& target,
                       const std::string& cookie, const std::string& body,
                       const std::map<std::string, std::string>& headers) {
  net::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  http::request<http::string_body> req(http::string_to_verb(method), target, 11);
  req.set(http::field::host, "127.0.0.1");
  if (!cookie.empty()) req.set(http::field::cookie, cookie);
  for (const auto& [k, v] : headers) req.set(k, v);
  req.body() = body;
  // Sets Content-Length from the body, so it has to come after the body is assigned.
  req.prepare_payload();
  req.keep_alive(false);
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // 64 MiB, since Beast's default limit for a response is 8 MB.
  parser.body_limit(64 << 20);
  beast::error_code ec;
  http::read(stream, buffer, parser, ec);
  HttpAnswer answer;
  // A failed read, an oversized body included, gives status 0, while a failed connect or write
  // throws.
  if (ec && ec != http::error::end_of_stream) return answer;
  auto& res = parser.get();
  answer.status = res.result_int();
  answer.body = res.body();
  for (const auto& f : res) {
    std::string name(f.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A header sent twice keeps its last value.
    answer.headers[name] = std::string(f.value());
  }
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  return answer;
}

Tab OpenTab(unsigned short port, const std::string& query) {
  // The query must bring its own question mark: "?fim=1" asks for "/?fim=1".
  auto page = HttpRequest(port, "GET", "/" + query);
  if (page.status != 200) throw std::runtime_error("start page: " + std::to_string(page.status));
  Tab tab;
  auto at = page.body.find("\"sid\":\"");
  if (at == std::string::npos) throw std::runtime_error("no session id in the start page");
  // Skips the seven characters of the searched text and takes the 32 of the id.
  tab.sid = page.body.substr(at + 7, 32);
  std::string set_cookie = page.headers["set-cookie"];
  tab.cookie = set_cookie.substr(0, set_cookie.find(';'));
  return tab;
}

// ws is built on ioc, so ioc must stay declared first.
struct WsClient::Impl {
  net::io_context ioc;
  websocket::stream<beast::tcp_stream> ws{ioc};
  beast::flat_buffer buffer;
  bool open = false;
  int end_code = 0;
};

WsClient::WsClient() : impl_(std::make_unique<Impl>()) {}
WsClient::~WsClient() { Close(); }

void WsClient::Connect(unsigned short port, const std::string& target, const std::string& cookie) {
  beast::get_lowest_layer(impl_->ws).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  // Must be set before the handshake, whose request it adds the cookie to.
  impl_->ws.set_option(websocket::stream_base::decorator([cookie](websocket::request_type& req) {
    if (!cookie.empty()) req.set(http::field::cookie, cookie);
  }));
  impl_->ws.handshake("127.0.0.1", target);
  impl_->open = true;
}

bool WsClient::Send(const std::string& text) {
  impl_->ws.text(true);
  beast::error_code ec;
  impl_->ws.write(net::buffer(text), ec);
  // A failed write leaves open alone, so Receive can still fetch the server's close code.
  return !ec;
}

int WsClient::EndCode() const { return impl_->end_code; }

std::optional<std::string> WsClient::Receive(std::chrono::milliseconds limit) {
  // Returns before end_code is cleared, so the reason for the earlier end stays readable.
  if (!impl_->open) return std::nullopt;
  impl_->end_code = 0;
  bool done = false;
  beast::error_code result;
  impl_->ws.async_read(impl_->buffer, [&](beast::error_code ec, size_t) {
    result = ec;
    done = true;
  });
  // A context that ran out of work stays stopped; without this the next run_for would return at
  // once.
  impl_->ioc.restart();
  impl_->ioc.run_for(limit);
  if (!done) {
    // The pending read refers to locals of this call, so it is cancelled and its handler run
    // before returning.
    beast::get_lowest_layer(impl_->ws).cancel();
    impl_->ioc.restart();
    impl_->ioc.run();
    impl_->open = false;
    return std::nullopt;
  }
  if (result) {
    impl_->open = false;
    impl_->end_code = result == websocket::error::closed ? static_cast<int>(impl_->ws.reason().code) : -1;
    return std::nullopt;
  }
  std::string text = beast::buffers_to_string(impl_->buffer.data());
  // Otherwise the next frame would be appended to this one.
  impl_->buffer.consume(impl_->buffer.size());
  return text;
}

void WsClient::Close() {
  if (!impl_->open) return;
  impl_->open = false;
  beast::error_code ec;
  // Drops the connection without a WebSocket close frame.
  beast::get_lowest_layer(impl_->ws).socket().close(ec);
}

}  // namespace orv::web::test
