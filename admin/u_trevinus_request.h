// The document-flow service's JSON requests: the client's configuration (address, limits, the session's
// tokens) and the request every call goes through, which renews an expired access token once.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "shell/u_main_module.h"

namespace orv {

namespace data {
class TClientDataSet;
}

// What a token is sent after in the Authorization header, and kept with.
inline constexpr const char* kBearerTrevinus = "Bearer ";

struct TTrevinusConfig {
  std::string BaseURL;  // scheme, host and port, no trailing slash; empty: not integrated
  std::string Portal;   // the service's web inbox
  // Every call, the renewal and the upload included: a report's PDF may take minutes over a slow link.
  // Connecting is given 10 s at most.
  std::chrono::milliseconds TempoLimite{900000};
  std::filesystem::path Autoridades;             // extra trusted authorities (PEM)
  std::filesystem::path PastaEnvios;             // the only folder whose files may be uploaded
  TTrevinusTokens* Tokens = nullptr;             // the session's pair

  // The calling session's: the module's settings and the pair its main module keeps.
  static TTrevinusConfig GetInstance();
  bool Integrado() const { return !BaseURL.empty() && !Portal.empty(); }
};

class TTrevinusRequest {
 public:
  // A request with the session's access token as its Authorization header (none while it is empty).
  explicit TTrevinusRequest(const TTrevinusConfig& config);
  ~TTrevinusRequest();

  TTrevinusRequest& Body(const nlohmann::json& body);
  // Nothing is added for an empty name or value; a header of the same name is replaced.
  TTrevinusRequest& AddHeader(const std::string& name, const std::string& value);
  TTrevinusRequest& AddParam(const std::string& name, const std::string& value);
  TTrevinusRequest& ClearBody();
  TTrevinusRequest& ClearHeaders();
  TTrevinusRequest& ClearParams();
  TTrevinusRequest& Clear();
  TTrevinusRequest& Resource(const std::string& resource);
  TTrevinusRequest& ResourceSuffix(const std::string& suffix);
  TTrevinusRequest& DataSet(data::TClientDataSet* dataset);

  // True when the final answer's status is below 400. A transport failure raises the HTTP client's text;
  // only a GET is sent again after one.
  bool Get();
  bool Post();
  bool Put();
  bool Delete();

  long StatusCode() const { return status_; }
  const std::string& RawBytes() const { return content_; }
  // The last answer parsed; throws on a body that is no JSON.
  nlohmann::json JSONValue() const;
  // The address the request goes to, its parameters included.
  std::string Url() const;

  // Renews the session's access token with its refresh token; true when the service answered 200.
  bool RenovarToken();

 private:
  bool Execute(const char* method);
  long Envia(const char* method);

  TTrevinusConfig config_;
  std::string resource_;
  std::string suffix_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::vector<std::pair<std::string, std::string>> params_;
  std::optional<std::string> body_;
  data::TClientDataSet* dataset_ = nullptr;
  long status_ = 0;
  std::string content_;
};

// A value percent-encoded outside RFC 3986's unreserved characters.
std::string CodificaParametro(const std::string& valor);

}  // namespace orv
