// Outgoing HTTPS calls to the services outside the module (national health card, postal code,
// document flow). TLS 1.2 or later with the peer and its host name always verified against the
// system's authorities plus an optional file of extra ones, optionally with a client certificate
// held in memory. Plain "http://" is accepted only for a loopback host (the tests' fakes). Bodies
// and headers are never logged.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orv::web {

class CertificadoCliente;

// One part of a multipart form: a file's bytes, or a field with its own media type and transfer encoding.
struct HttpPart {
  std::string name;
  std::string data;
  std::string file_name{};          // set for a file part
  std::string content_type{};       // "application/pdf", "application/json; charset=utf-8"
  std::string transfer_encoding{};  // "8bit", "binary"...; empty for none
};

struct HttpRequest {
  std::string url;
  // Name, value, sent in this order. With an "Accept-Encoding" header a gzip, deflate or br answer
  // is decoded.
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string body{};                                        // POST and PUT
  std::vector<HttpPart> parts{};  // a POST of these as "multipart/form-data" (the body is not sent)
  std::chrono::milliseconds connect_timeout{10000};
  std::chrono::milliseconds timeout{20000};  // the whole exchange
  std::filesystem::path ca_file{};           // extra trusted authorities (PEM); empty for none
  std::shared_ptr<const CertificadoCliente> client_certificate{};  // none when empty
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
  HttpError(Cause cause, const std::string& text, long status = 0)
      : std::runtime_error(text), cause_(cause), status_(status) {}
  Cause cause() const { return cause_; }
  // The answer's status for Cause::Status, else 0.
  long status() const { return status_; }

 private:
  Cause cause_;
  long status_;
};

// Both raise HttpError for an address refused, a transport or TLS failure, or an answer status of 400
// or above.
HttpResponse HttpGet(const HttpRequest& request);
HttpResponse HttpPost(const HttpRequest& request);
// "GET", "POST", "PUT" or "DELETE"; an answer of any status is returned. Raises HttpError for an address
// refused, a header whose name or value holds a line break, or a transport or TLS failure.
HttpResponse HttpSend(const std::string& method, const HttpRequest& request);

// True for an address whose host is the loopback interface ("127.x.x.x", "::1", "localhost").
bool LoopbackUrl(const std::string& url);

}  // namespace orv::web
