// Outgoing HTTPS calls to the services outside the module (national health card, postal code,
// document flow). TLS 1.2 or later with the peer and its host name always verified against the
// system's authorities plus an optional file of extra ones. Plain "http://" is accepted only for a
// loopback host (the tests' fakes). Bodies and headers are never logged.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orv::web {

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // name, value
  std::string body;                                          // POST only
  std::chrono::milliseconds connect_timeout{10000};
  std::chrono::milliseconds timeout{20000};  // the whole exchange
  std::filesystem::path ca_file;             // extra trusted authorities (PEM); empty for none
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// A call that failed: its text names the cause in Portuguese ("tempo esgotado", "sem conexão com o
// servidor", "certificado do servidor não confiável", "resposta HTTP 500"...) followed by the
// library's detail.
class HttpError : public std::runtime_error {
 public:
  enum class Cause { Refused, Timeout, Connection, Certificate, Status, Other };
  HttpError(Cause cause, const std::string& text) : std::runtime_error(text), cause_(cause) {}
  Cause cause() const { return cause_; }

 private:
  Cause cause_;
};

// Both raise HttpError for an address refused, a transport or TLS failure, or an answer status of 400
// or above.
HttpResponse HttpGet(const HttpRequest& request);
HttpResponse HttpPost(const HttpRequest& request);

// True for an address whose host is the loopback interface ("127.x.x.x", "::1", "localhost").
bool LoopbackUrl(const std::string& url);

}  // namespace orv::web
