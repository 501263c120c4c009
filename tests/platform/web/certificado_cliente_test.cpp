// The client certificate read from PKCS#12 bytes in memory and shown to a server that requires one.
#include <gtest/gtest.h>

#include "platform/web/certificado_cliente.h"
#include "platform/web/http_client.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"

namespace orv::web {
namespace {

using orv::test::CifraPFX;

// Each case loads one PKCS#12 blob with one password. An empty impressao marks a case that must
// throw; the others must give back the impressao recorded when the certificate was made.
TEST(CertificadoCliente, ReadsThePFXOrNamesWhyNot) {
  orv::test::TempDir pasta("orv-pfx");
  const auto autoridade = orv::test::CriaCertificadoTeste(pasta.path(), "autoridade");
  const auto aes = orv::test::CriaCertificadoCliente(autoridade, "s3nha", CifraPFX::AES256);
  const auto rc2 = orv::test::CriaCertificadoCliente(autoridade, "s3nha", CifraPFX::RC2_40);
  // Made with an empty password and already expired: loading must still succeed, with only the
  // expiry telling it apart.
  const auto vencido = orv::test::CriaCertificadoCliente(autoridade, "", CifraPFX::AES256, true);
  struct Caso {
    const char* nome;
    std::string pfx, senha;
    std::string impressao;  // empty: refused
    bool senha_errada = false;
    bool vigente = true;
  };
  const Caso casos[] = {
      {"AES-256", aes.pfx, "s3nha", aes.impressao},
      {"RC2-40 through the legacy provider", rc2.pfx, "s3nha", rc2.impressao},
      {"empty password, expired", vencido.pfx, "", vencido.impressao, false, false},
      {"wrong password", aes.pfx, "outra", "", true},
      {"wrong password, RC2-40", rc2.pfx, "", "", true},
      {"not a PFX", "isto nao e um certificado", "s3nha", ""},
      {"cut short", aes.pfx.substr(0, aes.pfx.size() / 2), "s3nha", ""},
      {"no bytes", "", "s3nha", ""},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    if (k.impressao.empty()) {
      try {
        CertificadoCliente::Carrega(k.pfx, k.senha);
        // Reached only when Carrega returned instead of throwing.
        ADD_FAILURE() << "read";
      } catch (const ECertificadoCliente& e) {
        EXPECT_EQ(e.SenhaErrada(), k.senha_errada) << e.what();
        // The message must mention "senha" exactly when the password is at fault, so damaged bytes
        // are not blamed on it: half of the AES file with the right password expects false in both
        // checks.
        EXPECT_EQ(std::string(e.what()).find("senha") != std::string::npos, k.senha_errada) << e.what();
      }
      continue;
    }
    auto c = CertificadoCliente::Carrega(k.pfx, k.senha);
    EXPECT_EQ(c->Impressao(), k.impressao);
    EXPECT_EQ(c->Validade() > std::chrono::system_clock::now(), k.vigente);
  }
}

TEST(CertificadoCliente, IsShownToAServerThatRequiresOne) {
  orv::test::TempDir pasta("orv-pfx");
  const auto autoridade = orv::test::CriaCertificadoTeste(pasta.path(), "autoridade");
  const auto cliente = orv::test::CriaCertificadoCliente(autoridade, "s3nha", CifraPFX::RC2_40);
  orv::test::FakeServico fake(autoridade, autoridade.certificado);
  fake.Responde(200, "{}");
  HttpRequest req{.url = fake.Endereco() + "/api/osb/token", .ca_file = autoridade.certificado};
  // The two HttpGet calls differ only in client_certificate, so the throw here and the body below
  // both turn on it.
  EXPECT_THROW(HttpGet(req), HttpError) << "refused without a client certificate";
  req.client_certificate = CertificadoCliente::Carrega(cliente.pfx, "s3nha");
  EXPECT_EQ(HttpGet(req).body, "{}");
  const auto pedidos = fake.Requisicoes();
  // The refused attempt leaves no entry in Requisicoes, so the one request recorded is the second,
  // and its certificate must be the client's.
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].impressao_cliente, cliente.impressao);
}

}  // namespace
}  // namespace orv::web
