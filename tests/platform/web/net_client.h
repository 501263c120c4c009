// A plain HTTP and WebSocket client for tests and benchmarks that talk to the real server over loopback.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orv::web::test {

struct HttpAnswer {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
};

HttpAnswer HttpRequest(unsigned short port, const std::string& method, const std::string& target,
                       const std::string& cookie = "", const std::string& body = "",
                       const std::map<std::string, std::string>& headers = {});

// A tab as the server sees it: the start page's session id and cookie.
struct Tab {
  std::string sid;
  std::string cookie;  // "orv_<sid>=<key>"
};
Tab OpenTab(unsigned short port, const std::string& query = "");

class WsClient {
 public:
  WsClient();
  ~WsClient();
  // Throws std::runtime_error when the handshake fails.
  void Connect(unsigned short port, const std::string& target, const std::string& cookie);
  // False when the connection broke while writing.
  bool Send(const std::string& text);
  // The next text frame, or nullopt on time-out or close.
  std::optional<std::string> Receive(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
  // Why the last Receive got no frame: the server's close code (1000 normal, 1008 refused, 1009 too
  // big), -1 when the connection broke without one, 0 on time-out.
  int EndCode() const;
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::web::test
