#include "tests/support/fake_servico.h"

#include <brotli/encode.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <zlib.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <atomic>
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
  // The certificate is passed as issuer and subject alike. X509_add_ext stores a copy, so the
  // extension made here is freed afterwards.
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  Verifica(ext != nullptr, "extensão");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

// What the serving thread and the test share, under `mutex` (the server's state derives from it, so
// it has the linkage of a class of the header).
struct FakeServicoCompartilhado {
  mutable std::mutex mutex;
  std::condition_variable parar;
  bool parando = false;
  int status = 200;
  std::string corpo;
  std::chrono::milliseconds atraso{0};
  // When set, it takes precedence over status, corpo and atraso.
  std::function<RespostaFake(const RequisicaoGravada&)> atende;
  std::vector<RequisicaoGravada> requisicoes;
};

namespace {

std::string ImpressaoSHA1(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  X509_digest(cert, EVP_sha1(), md, &n);
  // A SHA-1 digest has 20 bytes, so n is 20 and the text 40 hex digits; the extra character is
  // room for the terminating NUL OpenSSL writes, cut off again below. The '\0' separator means
  // none between the bytes.
  std::string out(2 * n + 1, '\0');
  size_t tamanho = 0;
  OPENSSL_buf2hexstr_ex(out.data(), out.size(), &tamanho, md, n, '\0');
  out.resize(2 * n);
  return out;
}

// One request and its answer, after the set delay (cut short when the fake stops).
template <class Stream>
void Conversa(Stream& stream, FakeServicoCompartilhado& c, const std::string& impressao) {
  beast::flat_buffer buffer;
  http::request<http::string_body> req;
  boost::system::error_code ec;
  http::read(stream, buffer, req, ec);
  if (ec) return;
  RequisicaoGravada r{std::string(req.method_string()), std::string(req.target()), {}, req.body(), impressao};
  for (const auto& h : req) r.cabecalhos.emplace_back(std::string(h.name_string()), std::string(h.value()));
  std::function<RespostaFake(const RequisicaoGravada&)> atende;
  {
    std::lock_guard lk(c.mutex);
    // Recorded before the answer is chosen or delayed, so Requisicoes already shows a request
    // whose answer is still pending.
    c.requisicoes.push_back(r);
    // Copied under the lock but called outside it, so a handler can itself call Responde or
    // Requisicoes without deadlocking.
    atende = c.atende;
  }
  RespostaFake resposta;
  if (atende) {
    resposta = atende(r);
  } else {
    std::lock_guard lk(c.mutex);
    resposta = RespostaFake{c.status, c.corpo, {}, c.atraso};
  }
  {
    std::unique_lock lk(c.mutex);
    // True means that Para was called, before or during the delay; the connection then ends
    // without an answer.
    if (c.parar.wait_for(lk, resposta.atraso, [&] { return c.parando; })) return;
  }
  if (resposta.derruba) return;
  http::response<http::string_body> res;
  res.result(static_cast<unsigned>(resposta.status));
  res.body() = std::move(resposta.corpo);
  res.version(req.version());
  // A default: set replaces a field of the same name, so an answer's own Content-Type wins.
  res.set(http::field::content_type, "text/xml; charset=utf-8");
  for (const auto& [nome, valor] : resposta.cabecalhos) res.set(nome, valor);
  // One request per connection; prepare_payload comes last because it derives Content-Length from
  // the final body.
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
  // The value 2 means X.509 version 3, which extensions require.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(std::hash<std::string>{}(nome) & 0x7fffffff));
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 7L * 24 * 3600);
  X509_NAME* sujeito = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nome.c_str()), -1, -1, 0);
  // Issuer equals subject: the certificate is signed with its own key and, with CA:TRUE below, can
  // also sign the client certificates.
  X509_set_issuer_name(x, sujeito);
  X509_set_pubkey(x, chave.get());
  Extensao(x, NID_basic_constraints, "critical,CA:TRUE");
  Extensao(x, NID_key_usage, "critical,digitalSignature,keyEncipherment,keyCertSign");
  // Clients check the host against this list, and the fake is addressed as 127.0.0.1.
  Extensao(x, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // The signature covers everything set so far, so a later change to the certificate would
  // invalidate it.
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

CertificadoClienteTeste CriaCertificadoCliente(const CertificadoTeste& autoridade, const std::string& senha,
                                               CifraPFX cifra, bool vencido, const std::string& cn,
                                               const std::string& pessoa_fisica) {
  // RC2-40 lives in the legacy provider; the support library does not link the web layer that loads it.
  static std::once_flag provedores;
  // Loading a provider explicitly turns off OpenSSL's automatic loading of the default one, so
  // both are named.
  std::call_once(provedores, [] {
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
  });
  auto le = [](const std::filesystem::path& arquivo) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(arquivo.c_str(), "rb"), std::fclose);
    Verifica(f != nullptr, "leitura da autoridade");
    return f;
  };
  // The FILE that le returns is a temporary that closes at the end of this statement, after
  // PEM_read_X509 has read it.
  std::unique_ptr<X509, decltype(&X509_free)> ca(PEM_read_X509(le(autoridade.certificado).get(), nullptr, nullptr, nullptr),
                                                 X509_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ca_chave(
      PEM_read_PrivateKey(le(autoridade.chave).get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  Verifica(ca && ca_chave, "autoridade");
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(EVP_RSA_gen(2048), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  X509* x = cert.get();
  X509_set_version(x, 2);
  static std::atomic<long> serie{1000};
  // Counts up across calls, so certificates made in one process have distinct serial numbers, from
  // 1001 on.
  ASN1_INTEGER_set(X509_get_serialNumber(x), ++serie);
  // An expired certificate runs from ten days ago to one day ago; a normal one from an hour ago to
  // 365 days ahead.
  X509_gmtime_adj(X509_getm_notBefore(x), vencido ? -10L * 24 * 3600 : -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), vencido ? -24L * 3600 : 365L * 24 * 3600);
  X509_NAME* sujeito = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  X509_set_issuer_name(x, X509_get_subject_name(ca.get()));
  X509_set_pubkey(x, chave.get());
  Extensao(x, NID_key_usage, "critical,digitalSignature,keyEncipherment");
  Extensao(x, NID_ext_key_usage, "clientAuth");
  if (!pessoa_fisica.empty())
    Extensao(x, NID_subject_alt_name, ("otherName:2.16.76.1.3.1;PRINTABLESTRING:" + pessoa_fisica).c_str());
  Verifica(X509_sign(x, ca_chave.get(), EVP_sha256()) > 0, "assinatura do cliente");

  // nid encrypts the certificate and nid_chave the key: AES-256 for both, or RC2-40 for the
  // certificate and triple DES for the key. PKCS12_create takes the key's cipher first.
  const int nid = cifra == CifraPFX::AES256 ? NID_aes_256_cbc : NID_pbe_WithSHA1And40BitRC2_CBC;
  const int nid_chave = cifra == CifraPFX::AES256 ? NID_aes_256_cbc : NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
  std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
      PKCS12_create(senha.c_str(), "teste", chave.get(), x, nullptr, nid_chave, nid, 0, 0, 0), PKCS12_free);
  Verifica(p12 != nullptr, "PKCS#12");
  unsigned char* der = nullptr;
  int n = i2d_PKCS12(p12.get(), &der);
  Verifica(n > 0, "PKCS#12 DER");
  CertificadoClienteTeste out;
  out.pfx.assign(reinterpret_cast<char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  out.impressao = ImpressaoSHA1(x);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PrivateKey(bio.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
  char* dados = nullptr;
  // dados points into the BIO's own memory, so it is copied before the BIO is released.
  long tamanho = BIO_get_mem_data(bio.get(), &dados);
  out.chave_pem.assign(dados, static_cast<size_t>(tamanho));
  return out;
}

std::string Comprime(const std::string& corpo, const std::string& codificacao) {
  if (codificacao == "br") {
    std::string out(BrotliEncoderMaxCompressedSize(corpo.size()), '\0');
    size_t n = out.size();
    Verifica(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, corpo.size(),
                                   reinterpret_cast<const uint8_t*>(corpo.data()), &n,
                                   reinterpret_cast<uint8_t*>(out.data())) == BROTLI_TRUE,
             "brotli");
    out.resize(n);
    return out;
  }
  z_stream z{};
  // 15 + 16: a gzip wrapper; 15: the zlib wrapper that "deflate" means in HTTP.
  Verifica(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, codificacao == "gzip" ? 31 : 15, 8,
                        Z_DEFAULT_STRATEGY) == Z_OK,
           "zlib");
  // deflateBound is an upper limit for the output, so a single deflate call with Z_FINISH can
  // complete the stream.
  std::string out(deflateBound(&z, corpo.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(corpo.data()));
  z.avail_in = static_cast<uInt>(corpo.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Checked after deflateEnd, so a failure that throws does not leak zlib's state.
  Verifica(r == Z_STREAM_END, "zlib fim");
  return out;
}

// io comes before aceitador because the acceptor is built on it and members are destroyed in
// reverse order.
struct FakeServico::Estado : FakeServicoCompartilhado {
  asio::io_context io;
  tcp::acceptor aceitador{io};
  std::optional<asio::ssl::context> ssl;
};

FakeServico::FakeServico() : estado_(std::make_unique<Estado>()) { Escuta(); }

FakeServico::FakeServico(const CertificadoTeste& tls, const std::filesystem::path& autoridade_clientes)
    : estado_(std::make_unique<Estado>()) {
  tls_ = true;
  estado_->ssl.emplace(asio::ssl::context::tls_server);
  estado_->ssl->use_certificate_chain_file(tls.certificado.string());
  estado_->ssl->use_private_key_file(tls.chave.string(), asio::ssl::context::pem);
  if (!autoridade_clientes.empty()) {
    estado_->ssl->load_verify_file(autoridade_clientes.string());
    // With an authority given, a client without a certificate from it fails the handshake, and its
    // request is not recorded.
    estado_->ssl->set_verify_mode(asio::ssl::verify_peer | asio::ssl::verify_fail_if_no_peer_cert);
  }
  // Comes last, because it starts the thread that reads ssl.
  Escuta();
}

void FakeServico::Escuta() {
  tcp::endpoint local(asio::ip::make_address("127.0.0.1"), 0);
  estado_->aceitador.open(local.protocol());
  estado_->aceitador.bind(local);
  estado_->aceitador.listen();
  // Port 0 let the system pick a free one, read back here before the thread starts. The socket
  // already listens, so a client may connect as soon as the constructor returns.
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

// An empty function brings back the fixed answer of Responde.
void FakeServico::RespondeCom(std::function<RespostaFake(const RequisicaoGravada&)> atende) {
  std::lock_guard lk(estado_->mutex);
  estado_->atende = std::move(atende);
}

std::vector<RequisicaoGravada> FakeServico::Requisicoes() const {
  std::lock_guard lk(estado_->mutex);
  return estado_->requisicoes;
}

void FakeServico::Para() {
  // Does nothing on a second call, as when the destructor follows an explicit Para.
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
  // The acceptor is closed after the thread has ended, since accept may be using it until then.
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
      // Checked after each accept: the wake-up connection from Para ends the loop here, without
      // being recorded.
      if (e.parando) return;
    }
    if (ec) continue;
    if (e.ssl) {
      beast::ssl_stream<tcp::socket> stream(std::move(socket), *e.ssl);
      stream.handshake(asio::ssl::stream_base::server, ec);
      if (ec) continue;  // a client that does not trust the certificate, or shows none it should
      std::string impressao;
      // Yields an owned reference, freed below, or null when the client showed no certificate;
      // impressao then stays empty.
      if (X509* cert = SSL_get1_peer_certificate(stream.native_handle())) {
        impressao = ImpressaoSHA1(cert);
        X509_free(cert);
      }
      Conversa(stream, e, impressao);
      stream.shutdown(ec);
    } else {
      Conversa(socket, e, "");
      socket.shutdown(tcp::socket::shutdown_both, ec);
    }
  }
}

}  // namespace orv::test
