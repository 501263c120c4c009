// The outgoing HTTPS client against the loopback fake: what is sent, and the cause named by each failure.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/web/http_client.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"

namespace orv::web {
namespace {

using orv::test::CriaCertificadoTeste;
using orv::test::FakeServico;

TEST(HttpClient, PostSendsBodyAndHeadersAndGetReadsTheAnswer) {
  FakeServico fake;
  // Set once, this answer serves both the POST and the GET below.
  fake.Responde(200, "<ok/>");
  HttpRequest req;
  req.url = fake.Endereco() + "/servico/consulta?x=1";
  req.headers = {{"Accept", "utf-8"}, {"Content-Type", "utf-8"}};
  // Holds accented letters, so the comparison with corpo further down also shows that the bytes of
  // the text arrive unchanged.
  req.body = "corpo ação";
  HttpResponse res = HttpPost(req);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "<ok/>");
  res = HttpGet({.url = fake.Endereco() + "/cep/01001000"});
  EXPECT_EQ(res.body, "<ok/>");
  auto reqs = fake.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].metodo, "POST");
  EXPECT_EQ(reqs[0].caminho, "/servico/consulta?x=1");
  EXPECT_EQ(reqs[0].corpo, "corpo ação");
  // Asked in lower case though sent as "Accept": the fake finds headers whatever their case.
  EXPECT_EQ(reqs[0].Cabecalho("accept"), "utf-8");
  EXPECT_EQ(reqs[0].Cabecalho("Content-Type"), "utf-8");
  EXPECT_EQ(reqs[1].metodo, "GET");
  EXPECT_EQ(reqs[1].corpo, "");
}

// The cause and the start of the text for each way a call fails.
TEST(HttpClient, EachFailureNamesItsCause) {
  orv::test::TempDir pasta("orv-http");
  auto confiavel = CriaCertificadoTeste(pasta.path(), "confiavel");
  auto estranho = CriaCertificadoTeste(pasta.path(), "estranho");
  FakeServico erro;
  erro.Responde(500, "<falha/>");
  FakeServico lento;
  // The delay of 3000 ms is well over the 1000 ms the requests below allow, so the time-out has to
  // come first.
  lento.Responde(200, "<tarde/>", std::chrono::milliseconds(3000));
  FakeServico fechado;
  // The address is taken while the fake still listens and used after Para, which leaves a port
  // where nobody answers.
  const std::string porta_fechada = fechado.Endereco();
  fechado.Para();
  FakeServico tls_estranho(estranho);

  struct Caso {
    const char* nome;
    std::string url;
    std::string ca;
    HttpError::Cause causa;
    const char* texto;
  };
  const Caso casos[] = {
      {"status 500", erro.Endereco() + "/x", "", HttpError::Cause::Status, "resposta HTTP 500"},
      {"closed port", porta_fechada + "/x", "", HttpError::Cause::Connection, "sem conexão com o servidor: "},
      {"too slow", lento.Endereco() + "/x", "", HttpError::Cause::Timeout, "tempo esgotado: "},
      {"untrusted certificate", tls_estranho.Endereco() + "/x", confiavel.certificado.string(),
       HttpError::Cause::Certificate, "certificado do servidor não confiável: "},
      {"untrusted without extra authorities", tls_estranho.Endereco() + "/x", "", HttpError::Cause::Certificate,
       "certificado do servidor não confiável: "},
      {"plain address of another host", "http://192.0.2.10:8080/x", "", HttpError::Cause::Refused,
       "endereço recusado"},
      {"other scheme", "ftp://127.0.0.1/x", "", HttpError::Cause::Refused, "endereço recusado"},
  };
  for (const Caso& c : casos) {
    HttpRequest req{.url = c.url, .body = "x", .timeout = std::chrono::milliseconds(1000), .ca_file = c.ca};
    auto inicio = std::chrono::steady_clock::now();
    try {
      HttpPost(req);
      ADD_FAILURE() << c.nome << ": no error";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.cause(), c.causa) << c.nome << ": " << e.what();
      // rfind from position 0 gives 0 only when the message starts with the text. What follows the
      // colon is left open because it depends on the cause met.
      EXPECT_EQ(std::string(e.what()).rfind(c.texto, 0), 0u) << c.nome << ": " << e.what();
    }
    // The bound of 2000 ms lies between the 1000 ms time-out and the 3000 ms answer of lento, so a
    // client that waited for the answer would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(2000)) << c.nome;
  }
  EXPECT_TRUE(tls_estranho.Requisicoes().empty()) << "nothing is sent to a server that is not trusted";
}

TEST(HttpClient, TlsWithTheExtraAuthorityIsTrusted) {
  orv::test::TempDir pasta("orv-http");
  auto cert = CriaCertificadoTeste(pasta.path());
  FakeServico fake(cert);
  fake.Responde(200, "<seguro/>");
  // The server's own certificate is passed as the extra authority, which is what makes this
  // handshake succeed where the untrusted cases above fail.
  HttpResponse res = HttpPost({.url = fake.Endereco() + "/s", .body = "b", .ca_file = cert.certificado});
  EXPECT_EQ(res.body, "<seguro/>");
  ASSERT_EQ(fake.Requisicoes().size(), 1u);
  EXPECT_EQ(fake.Requisicoes()[0].corpo, "b");
  // By host name too: the certificate names localhost.
  std::string local = fake.Endereco();
  local.replace(local.find("127.0.0.1"), 9, "localhost");
  EXPECT_EQ(HttpGet({.url = local + "/s", .ca_file = cert.certificado}).body, "<seguro/>");
}

// HttpSend: each method with its body, an error status answered instead of raised, a header with a line
// break refused before anything is sent.
TEST(HttpClient, SendCarriesEveryMethodAndReturnsAnyStatus) {
  FakeServico fake;
  const struct {
    const char* metodo;
    int status;
    const char* corpo;  // sent
  } casos[] = {{"GET", 200, ""}, {"POST", 201, "p"}, {"PUT", 204, "u"}, {"DELETE", 404, ""}, {"GET", 500, ""}};
  for (const auto& c : casos) {
    // HTTP allows no body in a 204 answer, so the fake is given none for that case.
    fake.Responde(c.status, c.status == 204 ? "" : "r");
    HttpResponse res = HttpSend(c.metodo, {.url = fake.Endereco() + "/x", .body = c.corpo});
    EXPECT_EQ(res.status, c.status) << c.metodo;
    EXPECT_EQ(fake.Requisicoes().back().metodo, c.metodo);
    EXPECT_EQ(fake.Requisicoes().back().corpo, c.corpo) << c.metodo;
  }
  // Five by now, one for each case above. The refused calls below must leave the count as it is,
  // which proves that they fail before sending.
  const size_t antes = fake.Requisicoes().size();
  // The first pair has the break in the value, where it would start a second header X-B; the
  // second has it in the name.
  for (const auto& [nome, valor] : std::vector<std::pair<std::string, std::string>>{{"X-A", "1\r\nX-B: 2"}, {"X-A\n", "1"}}) {
    try {
      HttpSend("GET", {.url = fake.Endereco() + "/x", .headers = {{nome, valor}}});
      ADD_FAILURE() << "accepted";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.cause(), HttpError::Cause::Refused);
    }
  }
  // A method outside the four used above raises an error too, and the count that follows covers
  // this call as well.
  EXPECT_THROW(HttpSend("PATCH", {.url = fake.Endereco() + "/x"}), HttpError);
  EXPECT_EQ(fake.Requisicoes().size(), antes);
}

TEST(HttpClient, LoopbackAddresses) {
  EXPECT_TRUE(LoopbackUrl("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(LoopbackUrl("http://localhost/x"));
  EXPECT_TRUE(LoopbackUrl("http://[::1]:99/"));
  // Starts with "127." but is a host name that could resolve anywhere, so looking at the prefix is
  // not enough.
  EXPECT_FALSE(LoopbackUrl("http://127.example.com/"));
  EXPECT_FALSE(LoopbackUrl("http://10.0.0.1/"));
}

}  // namespace
}  // namespace orv::web
