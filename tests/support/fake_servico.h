// A stand-in for an outside web service: a small server on 127.0.0.1 (port chosen by the system),
// plain or TLS, that records every request and answers with the status, body and delay the test
// sets. Tests of the outgoing calls talk to it instead of the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv::test {

struct RequisicaoGravada {
  std::string metodo;
  std::string caminho;
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::string corpo;
  // The value of the header `nome` (compared without case); empty when absent.
  std::string Cabecalho(const std::string& nome) const;
};

// A self-signed certificate for 127.0.0.1 and localhost made with OpenSSL, with its key, as PEM files.
struct CertificadoTeste {
  std::filesystem::path certificado;
  std::filesystem::path chave;
};
CertificadoTeste CriaCertificadoTeste(const std::filesystem::path& pasta, const std::string& nome = "servidor");

class FakeServico {
 public:
  // Plain HTTP.
  FakeServico();
  // HTTPS with the given certificate.
  explicit FakeServico(const CertificadoTeste& tls);
  ~FakeServico();
  FakeServico(const FakeServico&) = delete;
  FakeServico& operator=(const FakeServico&) = delete;

  uint16_t Porta() const { return porta_; }
  // "http://127.0.0.1:<porta>" or "https://127.0.0.1:<porta>".
  std::string Endereco() const;

  // The answer to every request from now on (200 with an empty body until set).
  void Responde(int status, std::string corpo, std::chrono::milliseconds atraso = std::chrono::milliseconds(0));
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
