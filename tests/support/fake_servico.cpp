#include "tests/support/fake_servico.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/base/collate.h"

namespace orv::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string RequisicaoGravada::Cabecalho(const std::string& nome) const {
  for (const auto& [n, v] : cabecalhos) {
    if (SameText(n, nome)) return v;
  }
  return {};
}

namespace {

void Verifica(bool ok, const char* passo) {
  if (!ok) throw std::runtime_error(std::string("certificado de teste: ") + passo);
}

void Extensao(X509* cert, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  Verifica(ext != nullptr, "extensão");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// What the serving thread and the test share, under `mutex`.
struct Compartilhado {
  mutable std::mutex mutex;
  std::condition_variable parar;
  bool parando = false;
  int status = 200;
  std::string corpo;
  std::chrono::milliseconds atraso{0};
  std::vector<RequisicaoGravada> requisicoes;
};

// One request and its answer, after the set delay (cut short when the fake stops).
template <class Stream>
void Conversa(Stream& stream, Compartilhado& c) {
  beast::flat_buffer buffer;
  http::request<http::string_body> req;
  boost::system::error_code ec;
  http::read(stream, buffer, req, ec);
  if (ec) return;
  http::response<http::string_body> res;
  {
    std::unique_lock lk(c.mutex);
    RequisicaoGravada r{std::string(req.method_string()), std::string(req.target()), {}, req.body()};
    for (const auto& h : req) r.cabecalhos.emplace_back(std::string(h.name_string()), std::string(h.value()));
    c.requisicoes.push_back(std::move(r));
    if (c.parar.wait_for(lk, c.atraso, [&] { return c.parando; })) return;
    res.result(static_cast<unsigned>(c.status));
    res.body() = c.corpo;
  }
  res.version(req.version());
  res.set(http::field::content_type, "text/xml; charset=utf-8");
  res.keep_alive(false);
  res.prepare_payload();
  http::write(stream, res, ec);
}

}  // namespace

CertificadoTeste CriaCertificadoTeste(const std::filesystem::path& pasta, const std::string& nome) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(EVP_RSA_gen(2048), EVP_PKEY_free);
  Verifica(chave != nullptr, "chave");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  X509* x = cert.get();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(std::hash<std::string>{}(nome) & 0x7fffffff));
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 7L * 24 * 3600);
  X509_NAME* sujeito = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nome.c_str()), -1, -1, 0);
  X509_set_issuer_name(x, sujeito);
  X509_set_pubkey(x, chave.get());
  Extensao(x, NID_basic_constraints, "critical,CA:TRUE");
  Extensao(x, NID_key_usage, "critical,digitalSignature,keyEncipherment,keyCertSign");
  Extensao(x, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  Verifica(X509_sign(x, chave.get(), EVP_sha256()) > 0, "assinatura");

  CertificadoTeste out{pasta / (nome + ".crt"), pasta / (nome + ".key")};
  auto grava = [](const std::filesystem::path& arquivo, auto escreve) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(arquivo.c_str(), "wb"), std::fclose);
    Verifica(f && escreve(f.get()), "gravação");
  };
  grava(out.certificado, [&](FILE* f) { return PEM_write_X509(f, x) == 1; });
  grava(out.chave, [&](FILE* f) {
    return PEM_write_PrivateKey(f, chave.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  return out;
}

struct FakeServico::Estado : Compartilhado {
  asio::io_context io;
  tcp::acceptor aceitador{io};
  std::optional<asio::ssl::context> ssl;
};

FakeServico::FakeServico() : estado_(std::make_unique<Estado>()) { Escuta(); }

FakeServico::FakeServico(const CertificadoTeste& tls) : estado_(std::make_unique<Estado>()) {
  tls_ = true;
  estado_->ssl.emplace(asio::ssl::context::tls_server);
  estado_->ssl->use_certificate_chain_file(tls.certificado.string());
  estado_->ssl->use_private_key_file(tls.chave.string(), asio::ssl::context::pem);
  Escuta();
}

void FakeServico::Escuta() {
  tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
  estado_->aceitador.open(local.protocol());
  estado_->aceitador.bind(local);
  estado_->aceitador.listen();
  porta_ = estado_->aceitador.local_endpoint().port();
  thread_ = std::thread([this] { Atende(); });
}

FakeServico::~FakeServico() { Para(); }

std::string FakeServico::Endereco() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta_);
}

void FakeServico::Responde(int status, std::string corpo, std::chrono::milliseconds atraso) {
  std::lock_guard lk(estado_->mutex);
  estado_->status = status;
  estado_->corpo = std::move(corpo);
  estado_->atraso = atraso;
}

std::vector<RequisicaoGravada> FakeServico::Requisicoes() const {
  std::lock_guard lk(estado_->mutex);
  return estado_->requisicoes;
}

void FakeServico::Para() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lk(estado_->mutex);
    estado_->parando = true;
  }
  estado_->parar.notify_all();
  // A connection of our own wakes the blocked accept.
  boost::system::error_code ec;
  tcp::socket despertador(estado_->io);
  despertador.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), porta_), ec);
  thread_.join();
  estado_->aceitador.close(ec);
}

void FakeServico::Atende() {
  Estado& e = *estado_;
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(e.io);
    e.aceitador.accept(socket, ec);
    {
      std::lock_guard lk(e.mutex);
      if (e.parando) return;
    }
    if (ec) continue;
    if (e.ssl) {
      beast::ssl_stream<tcp::socket> stream(std::move(socket), *e.ssl);
      stream.handshake(asio::ssl::stream_base::server, ec);
      if (ec) continue;  // a client that does not trust the certificate
      Conversa(stream, e);
      stream.shutdown(ec);
    } else {
      Conversa(socket, e);
      socket.shutdown(tcp::socket::shutdown_both, ec);
    }
  }
}

}  // namespace orv::test
