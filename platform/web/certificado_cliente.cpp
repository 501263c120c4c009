/*
 * Reads a PKCS#12 file from memory with OpenSSL, describes its certificate and installs it in a
 * TLS context. Carrega loads the providers, decodes the bytes, checks the password and parses
 * certificate, key and chain into Dados, which owns them for as long as the object lives. It
 * refuses a file lacking certificate or key, so the other methods use those two unchecked; the
 * chain may be null.
 */
#include "platform/web/certificado_cliente.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <string_view>
#include <mutex>

#include "platform/base/text.h"

namespace orv::web {
namespace {

// The last OpenSSL error's text, the queue emptied.
std::string ErroOpenSSL() {
  // Takes the most recent error for the message, then clears the queue so that a later failure is
  // not explained by an old one.
  unsigned long codigo = ERR_peek_last_error();
  std::string texto;
  if (codigo != 0) {
    char buf[256];
    ERR_error_string_n(codigo, buf, sizeof buf);
    texto = buf;
  }
  ERR_clear_error();
  return texto;
}

std::string TextoAsn1(const ASN1_STRING* texto) {
  if (!texto) return {};
  unsigned char* utf8 = nullptr;
  // OpenSSL allocates the UTF-8 buffer, so it must go back through OPENSSL_free once copied. A
  // negative length means the conversion failed and there is nothing to free.
  const int n = ASN1_STRING_to_UTF8(&utf8, texto);
  if (n < 0) return {};
  std::string out(reinterpret_cast<char*>(utf8), static_cast<size_t>(n));
  OPENSSL_free(utf8);
  return out;
}

std::string NomeComum(const X509_NAME* nome) {
  // Searching from -1 starts at the first entry, so a name with several CNs gives the first.
  const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
  if (i < 0) return {};
  return TextoAsn1(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
}

// The value of the subject's otherName `oid`, empty when it has none.
std::string OutroNome(X509* certificado, const char* oid) {
  auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr));
  if (!nomes) return {};
  std::string out;
  for (int i = 0; i < sk_GENERAL_NAME_num(nomes) && out.empty(); ++i) {
    const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
    if (g->type != GEN_OTHERNAME) continue;
    char texto[80];
    // The final 1 asks for the dotted number rather than a registered name, so the comparison with
    // `oid` holds for identifiers OpenSSL knows by name too.
    OBJ_obj2txt(texto, sizeof texto, g->d.otherName->type_id, 1);
    if (std::string_view(texto) != oid) continue;
    const ASN1_TYPE* valor = g->d.otherName->value;
    // These three types do not keep their value as an ASN1_STRING, so reading them through
    // asn1_string would use the wrong union member.
    if (valor && valor->type != V_ASN1_NULL && valor->type != V_ASN1_BOOLEAN && valor->type != V_ASN1_OBJECT)
      out = TextoAsn1(valor->value.asn1_string);
  }
  GENERAL_NAMES_free(nomes);
  return out;
}

}  // namespace

void CarregaProvedoresOpenSSL() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Loading "legacy" alone would leave the process without the default algorithms.
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    // A provider that fails to load is not fatal here; its error is dropped so that it does not
    // turn up in a later message.
    ERR_clear_error();
  });
}

struct CertificadoCliente::Dados {
  X509* certificado = nullptr;
  EVP_PKEY* chave = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  // The three free functions accept null, so a Dados left half filled by a failed parse is
  // released correctly.
  ~Dados() {
    X509_free(certificado);
    EVP_PKEY_free(chave);
    sk_X509_pop_free(cadeia, X509_free);
  }
};

CertificadoCliente::CertificadoCliente(std::unique_ptr<Dados> dados) : dados_(std::move(dados)) {}
// Defined here because unique_ptr needs the complete Dados to destroy it, and the header only
// declares it.
CertificadoCliente::~CertificadoCliente() = default;

std::shared_ptr<const CertificadoCliente> CertificadoCliente::Carrega(std::string_view pfx, const std::string& senha) {
  CarregaProvedoresOpenSSL();
  ERR_clear_error();
  if (pfx.empty()) throw ECertificadoCliente("arquivo do certificado vazio", false);
  // d2i_PKCS12 advances the pointer it is given, so it gets a separate one.
  const auto* p = reinterpret_cast<const unsigned char*>(pfx.data());
  std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size())),
                                                        PKCS12_free);
  if (!p12) throw ECertificadoCliente("o arquivo não é um certificado PKCS#12: " + ErroOpenSSL(), false);
  // Checking the MAC before parsing lets a wrong password be told apart from a damaged file. An
  // empty password is tried as an empty string and then as null, because PKCS#12 encodes the two
  // differently. A file without a MAC skips this check, and a password problem then surfaces as a
  // parse error.
  if (PKCS12_mac_present(p12.get()) &&
      PKCS12_verify_mac(p12.get(), senha.c_str(), static_cast<int>(senha.size())) != 1 &&
      !(senha.empty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1)) {
    ERR_clear_error();
    throw ECertificadoCliente("senha inválida para o certificado (verificação MAC falhou)", true);
  }
  auto dados = std::make_unique<Dados>();
  if (PKCS12_parse(p12.get(), senha.c_str(), &dados->chave, &dados->certificado, &dados->cadeia) != 1)
    throw ECertificadoCliente("não foi possível ler o certificado: " + ErroOpenSSL(), false);
  if (!dados->certificado || !dados->chave)
    throw ECertificadoCliente("o arquivo não traz certificado e chave privada", false);
  // The constructor is private, out of reach of std::make_shared.
  return std::shared_ptr<const CertificadoCliente>(new CertificadoCliente(std::move(dados)));
}

std::chrono::system_clock::time_point CertificadoCliente::Validade() const {
  std::tm tm{};
  // ASN1_TIME_to_tm gives UTC, hence timegm and not mktime, which would apply the local time zone.
  ASN1_TIME_to_tm(X509_get0_notAfter(dados_->certificado), &tm);
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

std::string CertificadoCliente::Impressao() const {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  X509_digest(dados_->certificado, EVP_sha1(), md, &n);
  // Two digits per byte plus the terminator that OpenSSL writes: 20 SHA-1 bytes need 41
  // characters, cut to 40 below. The '\0' separator means none between bytes.
  std::string out(2 * n + 1, '\0');
  size_t tamanho = 0;
  OPENSSL_buf2hexstr_ex(out.data(), out.size(), &tamanho, md, n, '\0');
  out.resize(2 * n);
  return out;
}

DescricaoCertificado CertificadoCliente::Descricao() const {
  X509* x = dados_->certificado;
  DescricaoCertificado d;
  d.impressao = Impressao();
  d.certificadora = NomeComum(X509_get_issuer_name(x));
  // Serial numbers can be longer than a native integer, so the conversion goes through a BIGNUM.
  if (BIGNUM* serie = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x), nullptr)) {
    if (char* hexa = BN_bn2hex(serie)) {
      d.serial = hexa;
      OPENSSL_free(hexa);
    }
    BN_free(serie);
  }
  const std::string cn = NomeComum(X509_get_subject_name(x));
  // The last colon splits the name: "NOME:123" gives the holder "NOME", and "123" serves as the
  // number only when neither otherName supplies one.
  const size_t dois_pontos = cn.rfind(':');
  d.titular = dois_pontos == std::string::npos ? cn : cn.substr(0, dois_pontos);
  const std::string pessoa = OutroNome(x, "2.16.76.1.3.1");
  const std::string empresa = OutroNome(x, "2.16.76.1.3.3");
  // The number takes 11 characters after the first 8, so a text shorter than 8 + 11 = 19 cannot
  // hold it and the next source is tried.
  if (pessoa.size() >= 19) {
    d.cpf_cnpj = pessoa.substr(8, 11);
  } else if (!DigitsOnly(empresa).empty()) {
    d.cpf_cnpj = DigitsOnly(empresa);
  } else if (dois_pontos != std::string::npos) {
    d.cpf_cnpj = DigitsOnly(cn.substr(dois_pontos + 1));
  }
  d.validade = Validade();
  return d;
}

// `contexto` must point to an SSL_CTX, as the cast cannot check it. The certificate goes in before
// the key, and the pair is checked against each other at the end. After a false return the context
// may already hold some of the parts.
bool CertificadoCliente::AplicaEm(void* contexto) const {
  auto* ctx = static_cast<SSL_CTX*>(contexto);
  if (SSL_CTX_use_certificate(ctx, dados_->certificado) != 1) return false;
  if (SSL_CTX_use_PrivateKey(ctx, dados_->chave) != 1) return false;
  for (int i = 0; dados_->cadeia && i < sk_X509_num(dados_->cadeia); ++i) {
    // The context takes its own reference of each chain certificate.
    if (SSL_CTX_add1_chain_cert(ctx, sk_X509_value(dados_->cadeia, i)) != 1) return false;
  }
  return SSL_CTX_check_private_key(ctx) == 1;
}

}  // namespace orv::web
