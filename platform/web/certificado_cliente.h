// A client certificate held in memory: a PKCS#12 (PFX) file's certificate, key and chain, read by
// OpenSSL with its password and handed to the TLS context of an outgoing call. Neither the bytes
// nor the key are ever written to a file or logged.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv::web {

// A PFX that could not be read. `SenhaErrada` tells a wrong password (the file's MAC check failed)
// from a damaged file or an unsupported algorithm; the text names the cause in Portuguese.
class ECertificadoCliente : public std::runtime_error {
 public:
  ECertificadoCliente(const std::string& texto, bool senha_errada)
      : std::runtime_error(texto), senha_errada_(senha_errada) {}
  bool SenhaErrada() const { return senha_errada_; }

 private:
  bool senha_errada_;
};

// What a certificate says of itself (ICP-Brasil names read where it has them).
struct DescricaoCertificado {
  std::string impressao;      // SHA-1 of the DER bytes: 40 upper-case hex digits
  std::string certificadora;  // the issuer's CN
  std::string serial;         // upper-case hex
  std::string titular;        // the subject's CN, before its last ":" when it has one
  // The CPF of otherName 2.16.76.1.3.1 (its characters 9 to 19), else the CNPJ of 2.16.76.1.3.3, else the
  // digits after the CN's last ":".
  std::string cpf_cnpj;
  std::chrono::system_clock::time_point validade;
};

class CertificadoCliente {
 public:
  // Reads the PFX bytes with `senha`; raises ECertificadoCliente.
  static std::shared_ptr<const CertificadoCliente> Carrega(std::string_view pfx, const std::string& senha);
  ~CertificadoCliente();
  CertificadoCliente(const CertificadoCliente&) = delete;
  CertificadoCliente& operator=(const CertificadoCliente&) = delete;

  // The end of the certificate's validity.
  std::chrono::system_clock::time_point Validade() const;
  // SHA-1 of the certificate's DER bytes: 40 upper-case hex digits.
  std::string Impressao() const;
  DescricaoCertificado Descricao() const;
  // Puts certificate, key and chain into an OpenSSL SSL_CTX; false when OpenSSL refuses them.
  bool AplicaEm(void* ssl_ctx) const;

 private:
  struct Dados;
  explicit CertificadoCliente(std::unique_ptr<Dados> dados);
  std::unique_ptr<Dados> dados_;
};

// Loads OpenSSL's legacy provider beside the default one, once per process, so that PFX files
// protected with the old algorithms (RC2-40, 3DES) can be read.
void CarregaProvedoresOpenSSL();

}  // namespace orv::web
