/*
 * Builds one HTTP call to the service, sends it and repeats it when the rules allow. The setters
 * only store state; the four verbs pass through Execute, which has Envia assemble a fresh message
 * from that state, renews the token on a 403 and then fills the dataset, if one was given. State
 * outlives a call, so a reused request keeps its headers, parameters, body and suffix until they
 * are changed or cleared. The configuration is copied, but its Tokens pointer leads to the
 * session's own pair, so a renewal serves later requests as well.
 */
#include "admin/u_trevinus_request.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/web/http_client.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// Fills the dataset by member name from the answer's "data" array, or its whole object or array.
void PreencheDataSet(data::TClientDataSet& ds, const std::string& texto) {
  // Closed before the text is looked at, so rows from an earlier answer do not survive an empty
  // one.
  ds.Close();
  nlohmann::json linhas = nlohmann::json::array();
  const std::string t = Trim(texto);
  // Text that does not open an object or array gives no rows instead of a parse error.
  if (!t.empty() && (t.front() == '{' || t.front() == '[')) {
    nlohmann::json j = nlohmann::json::parse(t);
    // {"data":[a,b]} gives two rows, an object without such an array gives one, and a bare array
    // one per object in it.
    if (j.is_object() && j.contains("data") && j["data"].is_array()) linhas = j["data"];
    else if (j.is_object()) linhas.push_back(j);
    else linhas = j;
  }
  // The caller's field definitions decide the columns; with none, the dataset stays closed.
  if (ds.FieldDefs.empty() && ds.FieldCount() == 0) return;
  ds.CreateDataSet();
  for (const auto& linha : linhas) {
    if (!linha.is_object()) continue;
    ds.Append();
    for (const auto& [nome, valor] : linha.items()) {
      data::TField* f = ds.FindField(nome);
      if (!f || valor.is_null()) continue;
      // Integers are tested before numbers in general, since is_number() holds for them too and
      // they would be stored as floats. What is left, such as true or a nested object, is stored
      // as its JSON text.
      if (valor.is_string()) f->SetAsString(valor.get<std::string>());
      else if (valor.is_number_integer()) f->SetAsInteger(valor.get<int64_t>());
      else if (valor.is_number()) f->SetAsFloat(valor.get<double>());
      else f->SetAsString(valor.dump());
    }
    ds.Post();
  }
}

// Leaves exactly one slash at the seam: "base/" and "/api" give "base/api".
std::string Junta(std::string a, std::string b) {
  while (!a.empty() && a.back() == '/') a.pop_back();
  while (!b.empty() && b.front() == '/') b.erase(0, 1);
  return a + "/" + b;
}

}  // namespace

// Works byte by byte: "a,7" becomes "a%2C7", and "ã" in UTF-8 becomes "%C3%A3". The bytes are
// unsigned so that those above 127 still index `hex` within 0 to 15.
std::string CodificaParametro(const std::string& valor) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : valor) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Tokens points into the session, so the configuration must not outlive it. A time limit of zero
// or less becomes 900 seconds.
TTrevinusConfig TTrevinusConfig::GetInstance() {
  TSessaoOrvalune& s = SessaoAtual();
  TTrevinusConfig c;
  c.BaseURL = s.config.fluxo_endereco;
  while (!c.BaseURL.empty() && c.BaseURL.back() == '/') c.BaseURL.pop_back();
  c.Portal = s.config.fluxo_portal;
  c.TempoLimite = std::chrono::seconds(s.config.fluxo_tempo_limite > 0 ? s.config.fluxo_tempo_limite : 900);
  c.Autoridades = s.config.ca_arquivo;
  c.PastaEnvios = web::Session::Current().CacheDir();
  c.Tokens = &s.mm.Trevinus;
  return c;
}

TTrevinusRequest::TTrevinusRequest(const TTrevinusConfig& config) : config_(config) {
  // The token is copied here; a later change to the pair does not reach this request's header by
  // itself.
  if (config_.Tokens) AddHeader("Authorization", config_.Tokens->AccessToken);
}

TTrevinusRequest::~TTrevinusRequest() = default;

TTrevinusRequest& TTrevinusRequest::Body(const nlohmann::json& body) {
  body_ = body.dump();
  return *this;
}

// Since empty values are ignored, a header cannot be blanked this way; only ClearHeaders removes
// it.
TTrevinusRequest& TTrevinusRequest::AddHeader(const std::string& name, const std::string& value) {
  if (name.empty() || value.empty()) return *this;
  for (auto& [n, v] : headers_)
    if (SameText(n, name)) {
      v = value;
      return *this;
    }
  headers_.emplace_back(name, value);
  return *this;
}

// Unlike a header, a parameter of the same name is added again, not replaced.
TTrevinusRequest& TTrevinusRequest::AddParam(const std::string& name, const std::string& value) {
  if (!name.empty() && !value.empty()) params_.emplace_back(name, value);
  return *this;
}

TTrevinusRequest& TTrevinusRequest::ClearBody() {
  body_.reset();
  return *this;
}
TTrevinusRequest& TTrevinusRequest::ClearHeaders() {
  headers_.clear();
  return *this;
}
TTrevinusRequest& TTrevinusRequest::ClearParams() {
  params_.clear();
  return *this;
}
// The resource, suffix, dataset and last answer stay. The Authorization header goes too, and the
// constructor does not run again to restore it.
TTrevinusRequest& TTrevinusRequest::Clear() { return ClearBody().ClearParams().ClearHeaders(); }
TTrevinusRequest& TTrevinusRequest::Resource(const std::string& resource) {
  resource_ = resource;
  return *this;
}
TTrevinusRequest& TTrevinusRequest::ResourceSuffix(const std::string& suffix) {
  suffix_ = suffix;
  return *this;
}
TTrevinusRequest& TTrevinusRequest::DataSet(data::TClientDataSet* dataset) {
  dataset_ = dataset;
  return *this;
}

std::string TTrevinusRequest::Url() const {
  std::string url = Junta(config_.BaseURL, resource_);
  if (!suffix_.empty()) url = Junta(url, suffix_);
  for (size_t i = 0; i < params_.size(); ++i)
    url += (i ? "&" : "?") + CodificaParametro(params_[i].first) + "=" + CodificaParametro(params_[i].second);
  return url;
}

nlohmann::json TTrevinusRequest::JSONValue() const { return nlohmann::json::parse(content_); }

bool TTrevinusRequest::Get() { return Execute("GET"); }
bool TTrevinusRequest::Post() { return Execute("POST"); }
bool TTrevinusRequest::Put() { return Execute("PUT"); }
bool TTrevinusRequest::Delete() { return Execute("DELETE"); }

long TTrevinusRequest::Envia(const char* method) {
  web::HttpRequest r;
  r.url = Url();
  r.headers = headers_;
  if (body_) {
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = *body_;
  }
  r.timeout = config_.TempoLimite;
  // Connecting gets the smaller of the two limits: 10 s out of 900 s, but 5 s when the whole call
  // has only 5 s.
  r.connect_timeout = std::min(config_.TempoLimite, std::chrono::milliseconds(10000));
  r.ca_file = config_.Autoridades;
  const std::string m = method;
  web::HttpResponse a;
  try {
    a = web::HttpSend(m, r);
  } catch (const web::HttpError& e) {
    // A GET that never reached the service changes nothing there: it goes once more.
    if (m != "GET" || e.cause() != web::HttpError::Cause::Connection) throw;
    a = web::HttpSend(m, r);
  }
  // Set only once an answer has arrived; when sending throws, the previous status and body remain.
  status_ = a.status;
  content_ = std::move(a.body);
  return status_;
}

bool TTrevinusRequest::Execute(const char* method) {
  // A refused call was not carried out: after a renewal it may go again, whatever its method.
  if (Envia(method) == 403 && RenovarToken()) {
    // Replaces the expired token copied at construction. RenovarToken returns true only with
    // Tokens set, so the pointer is valid here.
    AddHeader("Authorization", config_.Tokens->AccessToken);
    // A second 403 is final: its status and body are what the caller sees.
    Envia(method);
  }
  if (dataset_) PreencheDataSet(*dataset_, content_);
  return status_ < 400;
}

// Sends its own message instead of using Execute, so a refused renewal cannot start another one.
// Without a refresh token it returns false and the original 403 stands.
bool TTrevinusRequest::RenovarToken() {
  if (!config_.Tokens || config_.Tokens->RefreshToken.empty()) return false;
  web::HttpRequest r;
  r.url = Junta(config_.BaseURL, "/api/auth/refresh");
  r.headers = {{"Authorization", config_.Tokens->RefreshToken}};
  r.timeout = config_.TempoLimite;
  r.connect_timeout = std::min(config_.TempoLimite, std::chrono::milliseconds(10000));
  r.ca_file = config_.Autoridades;
  const web::HttpResponse a = web::HttpSend("GET", r);
  if (a.status != 200) return false;
  const nlohmann::json j = nlohmann::json::parse(a.body);
  if (!j.is_object() || !j.contains("access")) throw std::runtime_error("Membro \"access\" ausente na resposta.");
  // Only the access token changes; the refresh token is kept for the next renewal.
  config_.Tokens->AccessToken = kBearerTrevinus + j["access"].get<std::string>();
  return true;
}

}  // namespace orv
