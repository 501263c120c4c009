// A stand-in for an outside web service: a small server on 127.0.0.1 (port chosen by the system),
// plain or TLS, that records every request and answers with the status, body and delay the test
// sets. Tests of the outgoing calls talk to it instead of the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv::test {

struct RequisicaoGravada {
  std::string metodo;
  std::string caminho;
  std::vector<std::pair<std::string, std::string>> cabecalhos{};
  std::string corpo{};
  // SHA-1 of the client certificate shown over TLS (40 upper-case hex digits); empty without one.
  std::string impressao_cliente;
  // The value of the header `nome` (compared without case); empty when absent.
  std::string Cabecalho(const std::string& nome) const;
};

// A self-signed certificate for 127.0.0.1 and localhost made with OpenSSL, with its key, as PEM files.
struct CertificadoTeste {
  std::filesystem::path certificado;
  std::filesystem::path chave;
};
CertificadoTeste CriaCertificadoTeste(const std::filesystem::path& pasta, const std::string& nome = "servidor");

// A client certificate signed by `autoridade` (a CertificadoTeste), as the bytes of a PKCS#12 file.
enum class CifraPFX { AES256, RC2_40 };
struct CertificadoClienteTeste {
  std::string pfx;
  std::string impressao;  // SHA-1, 40 upper-case hex digits
  std::string chave_pem;  // the private key, to look for it in files
};
// `cn` is the subject's common name; a non-empty `pessoa_fisica` becomes the ICP-Brasil otherName
// 2.16.76.1.3.1 (birth date, CPF, ...) of its subject alternative name.
CertificadoClienteTeste CriaCertificadoCliente(const CertificadoTeste& autoridade, const std::string& senha,
                                               CifraPFX cifra, bool vencido = false,
                                               const std::string& cn = "PREFEITURA DE TESTE:12345678000195",
                                               const std::string& pessoa_fisica = "");

// A body compressed as "gzip", "deflate" (zlib) or "br".
std::string Comprime(const std::string& corpo, const std::string& codificacao);

// An answer of the fake: its status, extra headers, body and delay.
struct RespostaFake {
  int status = 200;
  std::string corpo{};
  std::vector<std::pair<std::string, std::string>> cabecalhos{};
  std::chrono::milliseconds atraso{0};
  bool derruba = false;  // the connection is closed without an answer
};

class FakeServico {
 public:
  // Plain HTTP.
  FakeServico();
  // HTTPS with the given certificate; with `autoridade_clientes` a client certificate signed by that
  // authority is required (a connection without one fails its handshake).
  explicit FakeServico(const CertificadoTeste& tls, const std::filesystem::path& autoridade_clientes = {});
  ~FakeServico();
  FakeServico(const FakeServico&) = delete;
  FakeServico& operator=(const FakeServico&) = delete;

  uint16_t Porta() const { return porta_; }
  // "http://127.0.0.1:<porta>" or "https://127.0.0.1:<porta>".
  std::string Endereco() const;

  // The answer to every request from now on (200 with an empty body until set).
  void Responde(int status, std::string corpo, std::chrono::milliseconds atraso = std::chrono::milliseconds(0));
  // The answer to each request from now on, chosen by `atende` from the request (called on the
  // serving thread, the fake's lock not held).
  void RespondeCom(std::function<RespostaFake(const RequisicaoGravada&)> atende);
  std::vector<RequisicaoGravada> Requisicoes() const;
  // Stops listening: the port is closed afterwards.
  void Para();

 private:
  struct Estado;
  void Escuta();
  void Atende();
  std::unique_ptr<Estado> estado_;
  uint16_t porta_ = 0;
  bool tls_ = false;
  std::thread thread_;
};

}  // namespace orv::test
