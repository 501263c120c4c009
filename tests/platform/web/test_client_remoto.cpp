// The test client over a real server's socket: one thread runs the socket, reading every frame into the
// mirror and writing the events in the order they were sent.
#include "tests/platform/web/test_client.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <thread>

#include "tests/platform/web/net_client.h"

namespace orv::web::test {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

struct TestClient::Remote {
  net::io_context ioc;
  websocket::stream<beast::tcp_stream> ws{ioc};
  beast::flat_buffer buffer;
  std::deque<std::string> fila;  // events waiting for the socket, the first one being written
  std::thread thread;

  ~Remote() {
    net::post(ioc, [this] {
      beast::error_code ec;
      beast::get_lowest_layer(ws).socket().close(ec);
    });
    if (thread.joinable()) thread.join();
  }
  void Le(TestClient* dono) {
    ws.async_read(buffer, [this, dono](beast::error_code ec, size_t) {
      if (ec) return;  // closed: the thread ends with nothing left to run
      dono->OnFrame(beast::buffers_to_string(buffer.data()));
      buffer.consume(buffer.size());
      Le(dono);
    });
  }
  void Escreve() {
    ws.text(true);
    ws.async_write(net::buffer(fila.front()), [this](beast::error_code ec, size_t) {
      fila.pop_front();
      if (ec) fila.clear();
      else if (!fila.empty()) Escreve();
    });
  }
};

std::unique_ptr<TestClient> TestClient::Remoto(unsigned short port, const std::string& query) {
  const Tab tab = OpenTab(port, query);
  std::unique_ptr<TestClient> c(new TestClient());
  auto r = std::make_shared<Remote>();
  beast::get_lowest_layer(r->ws).connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  r->ws.set_option(websocket::stream_base::decorator([cookie = tab.cookie](websocket::request_type& req) {
    req.set(beast::http::field::cookie, cookie);
  }));
  r->ws.handshake("127.0.0.1", "/s/" + tab.sid + "/ws");
  Remote* raw = r.get();
  c->deliver_ = [raw](std::string texto) {
    net::post(raw->ioc, [raw, texto = std::move(texto)]() mutable {
      raw->fila.push_back(std::move(texto));
      if (raw->fila.size() == 1) raw->Escreve();
    });
  };
  raw->Le(c.get());
  raw->thread = std::thread([raw] { raw->ioc.run(); });
  c->remote_ = std::move(r);
  return c;
}

}  // namespace orv::web::test
