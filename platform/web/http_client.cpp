/*
 * Runs one blocking HTTP exchange per call through libcurl and returns its status and body, or
 * raises HttpError. The request functions meet in Executa, which refuses bad headers and addresses
 * before connecting, sets up a fresh handle, performs the transfer and has Falha translate a
 * libcurl failure. HttpGet and HttpPost also raise on a status of 400 or more, while HttpSend
 * hands it back. What libcurl is given by pointer, such as the request and its body, has to stay
 * alive until the transfer ends.
 */
#include "platform/web/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/ssl.h>

#include <memory>
#include <mutex>

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/certificado_cliente.h"

namespace orv::web {
namespace {

void IniciaBiblioteca() {
  static std::once_flag once;
  // libcurl needs its global set-up before the first transfer, and not every build makes that
  // thread-safe; call_once makes simultaneous first requests wait for one initialisation.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Url {
  std::string scheme, host;
};

// Scheme and host of an address; both empty when libcurl cannot read it.
Url LeUrl(const std::string& url) {
  Url out;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), curl_url_cleanup);
  if (!h || curl_url_set(h.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return out;
  for (auto [part, dest] : {std::pair{CURLUPART_SCHEME, &out.scheme}, std::pair{CURLUPART_HOST, &out.host}}) {
    char* value = nullptr;
    if (curl_url_get(h.get(), part, &value, 0) == CURLUE_OK && value) *dest = value;
    // libcurl allocates each part, so it is freed after the copy; curl_free accepts the null left
    // by a missing part.
    curl_free(value);
  }
  return out;
}

bool HostLoopback(std::string host) {
  host = UpperAscii(host);
  if (host == "LOCALHOST" || host == "[::1]" || host == "::1") return true;
  in_addr ip{};
  return inet_pton(AF_INET, host.c_str(), &ip) == 1 && (ntohl(ip.s_addr) >> 24) == 127;
}

// libcurl delivers the body in pieces, hence the append. Returning a count other than the one
// received would abort the transfer.
size_t GuardaCorpo(char* data, size_t size, size_t count, void* destino) {
  static_cast<std::string*>(destino)->append(data, size * count);
  return size * count;
}

// Adds the extra authorities to the store the system's ones were loaded into, and the client
// certificate straight from memory.
CURLcode PreparaContexto(CURL*, void* ssl_ctx, void* pedido) {
  // A code other than CURLE_OK ends the transfer and comes back from curl_easy_perform; Falha
  // reports both codes used here under the Certificate cause.
  const auto* request = static_cast<const HttpRequest*>(pedido);
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  if (!request->ca_file.empty() && SSL_CTX_load_verify_locations(ctx, request->ca_file.c_str(), nullptr) != 1)
    return CURLE_SSL_CACERT_BADFILE;
  if (request->client_certificate && !request->client_certificate->AplicaEm(ctx)) return CURLE_SSL_CERTPROBLEM;
  return CURLE_OK;
}

HttpError Falha(CURLcode code, const char* detalhe) {
  using C = HttpError::Cause;
  C cause = C::Other;
  std::string texto = "falha na chamada ao serviço";
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      cause = C::Timeout;
      texto = "tempo esgotado";
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      // This cause does not prove that the request went unprocessed: a receive error or an empty
      // answer can follow a request the server already took, so repeating a POST may do its work
      // twice.
      cause = C::Connection;
      texto = "sem conexão com o servidor";
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
      cause = C::Certificate;
      texto = "certificado do servidor não confiável";
      break;
    case CURLE_SSL_CERTPROBLEM:
      cause = C::Certificate;
      texto = "certificado do cliente recusado";
      break;
    default:
      break;
  }
  // Prefers the detail libcurl wrote for this transfer and falls back to its general text when the
  // buffer stayed empty.
  std::string lib = detalhe && *detalhe ? detalhe : curl_easy_strerror(code);
  return HttpError(cause, texto + ": " + lib);
}

HttpResponse Executa(const HttpRequest& request, const std::string& method, bool raise_status) {
  // A line break inside a name or value would begin a further header line in the request.
  for (const auto& [name, value] : request.headers)
    if ((name + value).find_first_of("\r\n") != std::string::npos)
      throw HttpError(HttpError::Cause::Refused, "cabeçalho recusado: quebra de linha em " + name);
  const bool post = method == "POST";
  const bool body = post || method == "PUT";
  Url url = LeUrl(request.url);
  std::string scheme = UpperAscii(url.scheme);
  // Plain HTTP passes only for the machine itself. An address libcurl cannot read has an empty
  // scheme and is refused here too.
  if (scheme != "HTTPS" && !(scheme == "HTTP" && HostLoopback(url.host)))
    throw HttpError(HttpError::Cause::Refused, "endereço recusado: somente HTTPS é aceito (" + request.url + ")");
  IniciaBiblioteca();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), curl_easy_cleanup);
  if (!h) throw HttpError(HttpError::Cause::Other, "falha na chamada ao serviço: libcurl não iniciou");
  CURL* c = h.get();
  HttpResponse response;
  char erro[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  // Limits the whole exchange, connecting included, and not just the wait for an answer.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  // Sets the lowest version accepted; newer ones can still be negotiated.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty() || request.client_certificate) {
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, PreparaContexto);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &request);
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, GuardaCorpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> form(nullptr, curl_mime_free);
  // For a POST, parts take precedence and request.body is not sent; a PUT sends the body and
  // ignores the parts.
  if (post && !request.parts.empty()) {
    form.reset(curl_mime_init(c));
    for (const HttpPart& p : request.parts) {
      curl_mimepart* part = curl_mime_addpart(form.get());
      curl_mime_name(part, p.name.c_str());
      curl_mime_data(part, p.data.data(), p.data.size());
      if (!p.file_name.empty()) curl_mime_filename(part, p.file_name.c_str());
      if (!p.content_type.empty()) curl_mime_type(part, p.content_type.c_str());
      if (!p.transfer_encoding.empty()) curl_mime_encoder(part, p.transfer_encoding.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
  } else if (body) {
    if (post) curl_easy_setopt(c, CURLOPT_POST, 1L);
    else curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    // libcurl keeps this pointer without copying the bytes. The explicit size lets a body contain
    // zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  std::string codificacoes;
  for (const auto& [name, value] : request.headers) {
    if (SameText(name, "Accept-Encoding")) {
      // libcurl then decodes the answer; the header itself goes out in its place in the list.
      codificacoes = value;
      curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, codificacoes.c_str());
    }
    std::string line = name + ": " + value;
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) throw HttpError(HttpError::Cause::Other, "falha na chamada ao serviço: sem memória");
    // Append returns the head of the same list, so a reset without the release would free the list
    // just extended.
    headers.release();
    headers.reset(next);
  }
  if (body) {
    // No "Expect: 100-continue" wait before a larger body: the services answer only the whole request.
    curl_slist* next = curl_slist_append(headers.get(), "Expect:");
    if (!next) throw HttpError(HttpError::Cause::Other, "falha na chamada ao serviço: sem memória");
    headers.release();
    headers.reset(next);
  }
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) throw Falha(code, erro);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  if (raise_status && response.status >= 400)
    throw HttpError(HttpError::Cause::Status, "resposta HTTP " + std::to_string(response.status), response.status);
  return response;
}

}  // namespace

bool LoopbackUrl(const std::string& url) { return HostLoopback(LeUrl(url).host); }

HttpResponse HttpGet(const HttpRequest& request) { return Executa(request, "GET", true); }
HttpResponse HttpPost(const HttpRequest& request) { return Executa(request, "POST", true); }
HttpResponse HttpSend(const std::string& method, const HttpRequest& request) {
  // The comparison is exact, so "get" is refused as well as any method outside these four.
  if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE")
    throw HttpError(HttpError::Cause::Refused, "método HTTP recusado: " + method);
  return Executa(request, method, false);
}

}  // namespace orv::web
