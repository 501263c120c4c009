// Stand-ins of a card service that fails each in its own way: status 500, an answer after 3 seconds,
// a body that is not XML, a closed port, and TLS with a certificate nobody trusts.
#pragma once

#include <chrono>
#include <string>

#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

struct ServicosFalhos {
  // `resposta`: the body the slow and the untrusted services would give.
  explicit ServicosFalhos(const std::string& resposta) : tls(CriaCertificadoTeste(pasta.path(), "estranho")) {
    erro.Responde(500, "<erro/>");
    lento.Responde(200, resposta, std::chrono::milliseconds(3000));
    texto.Responde(200, "Serviço em manutenção");
    porta_fechada = fechado.Endereco();
    fechado.Para();
    tls.Responde(200, resposta);
  }
  TempDir pasta{"orv-cadsus-falhos"};
  FakeServico erro, lento, texto, fechado;
  std::string porta_fechada;
  FakeServico tls;
};

}  // namespace orv::test
