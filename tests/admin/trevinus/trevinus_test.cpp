// The document-flow client against a loopback fake over HTTPS (its authority trusted as the extra one):
// the requests with their renewal, the service operations and the file store, each a table of cases.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>

#include "admin/u_trevinus.h"
#include "platform/base/base64.h"
#include "platform/data/dataset.h"
#include "platform/web/http_client.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::FakeServico;
using test::RequisicaoGravada;
using test::RespostaFake;
using namespace std::chrono_literals;
using Rotas = std::vector<std::pair<std::string, std::vector<RespostaFake>>>;

// The certificate and the folder are made once for the suite, while each test gets its own fake
// and settings. Tests with a table of cases call SetUp again by hand, which gives each case an
// empty request record.
class Trevinus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pasta_ = new test::TempDir("orv-trevinus");
    cert_ = new test::CertificadoTeste(test::CriaCertificadoTeste(pasta_->path()));
  }
  static void TearDownTestSuite() {
    // The certificate goes before the folder it was created in.
    delete cert_;
    delete pasta_;
  }
  // Safe to repeat within a test: it replaces the fake and restores address and time limit, but
  // leaves tokens_ and the files in the folder as they were. A case that depends on tokens sets
  // them itself.
  void SetUp() override {
    fake_ = std::make_unique<FakeServico>(*cert_);
    config_.BaseURL = fake_->Endereco();
    config_.Portal = fake_->Endereco() + "/portal";
    config_.TempoLimite = 5000ms;
    config_.Autoridades = cert_->certificado;
    // A subfolder of the suite's folder, so that a file placed directly in pasta_ counts as
    // outside the allowed one.
    config_.PastaEnvios = pasta_->path() / "sessao";
    std::filesystem::create_directories(config_.PastaEnvios);
    // The clients keep their tokens in the fixture's object, so a test can set them beforehand and
    // see what a login or renewal left there.
    config_.Tokens = &tokens_;
  }

  // Answers by "METHOD path" (path without the query), each route's answers in turn, the last one kept.
  void Responde(Rotas rotas) {
    // Held by shared pointers because the handler outlives this call, and every copy of it must
    // advance the same counters.
    auto estado = std::make_shared<std::map<std::string, std::pair<size_t, std::vector<RespostaFake>>>>();
    for (auto& [rota, respostas] : rotas) (*estado)[rota] = {0, std::move(respostas)};
    auto trava = std::make_shared<std::mutex>();
    fake_->RespondeCom([estado, trava](const RequisicaoGravada& r) {
      // Keeps two requests from taking the same answer or changing a counter at the same time.
      std::lock_guard<std::mutex> l(*trava);
      const std::string rota = r.metodo + " " + r.caminho.substr(0, r.caminho.find('?'));
      auto it = estado->find(rota);
      if (it == estado->end()) return RespostaFake{404, "{}"};
      auto& [i, lista] = it->second;
      // With two answers, 403 and 200, the index runs 0, 1, 1 and so on, so the third request gets
      // 200 again. A route given an empty list must not be called, as there is no last answer to
      // keep.
      const RespostaFake resposta = lista[std::min(i, lista.size() - 1)];
      ++i;
      return resposta;
    });
  }
  // Unlike the keys in Responde, these lines keep the query, so a test can check the encoded
  // filters too.
  std::vector<std::string> Chamadas() const {
    std::vector<std::string> out;
    for (const auto& r : fake_->Requisicoes()) out.push_back(r.metodo + " " + r.caminho);
    return out;
  }

  static test::TempDir* pasta_;
  static test::CertificadoTeste* cert_;
  std::unique_ptr<FakeServico> fake_;
  TTrevinusTokens tokens_;
  TTrevinusConfig config_;
};
test::TempDir* Trevinus::pasta_ = nullptr;
test::CertificadoTeste* Trevinus::cert_ = nullptr;

// --- requests -----------------------------------------------------------------------------------

TEST_F(Trevinus, Requisicoes) {
  // Only a 403 leads to a renewal, and only once: a second 403 after it is final. When the renewal
  // itself is refused, the call is not repeated and the first 403 stays as the status. A 404 or
  // 500 returns false at once, without throwing.
  struct Caso {
    const char* nome;
    std::string access, refresh;
    std::vector<RespostaFake> recurso, renovacao;
    bool resultado;
    long status;
    std::vector<std::string> chamadas;
    std::vector<std::string> autorizacoes;  // the Authorization header of each call, in order
  } casos[] = {
      {"sem token, sem cabeçalho", "", "", {{200, "{}"}}, {}, true, 200, {"GET /api/x"}, {""}},
      {"403, renovação, a repetição decide", "Bearer velho", "Bearer r1", {{403, ""}, {200, "{}"}},
       {{200, R"({"access":"novo"})"}}, true, 200, {"GET /api/x", "GET /api/auth/refresh", "GET /api/x"},
       {"Bearer velho", "Bearer r1", "Bearer novo"}},
      {"403 duas vezes", "Bearer velho", "Bearer r1", {{403, ""}}, {{200, R"({"access":"novo"})"}}, false, 403,
       {"GET /api/x", "GET /api/auth/refresh", "GET /api/x"}, {"Bearer velho", "Bearer r1", "Bearer novo"}},
      {"renovação 401", "Bearer velho", "Bearer r1", {{403, ""}}, {{401, ""}}, false, 403,
       {"GET /api/x", "GET /api/auth/refresh"}, {"Bearer velho", "Bearer r1"}},
      {"204 sem corpo", "Bearer a", "", {{204, ""}}, {}, true, 204, {"GET /api/x"}, {"Bearer a"}},
      {"404", "Bearer a", "", {{404, ""}}, {}, false, 404, {"GET /api/x"}, {"Bearer a"}},
      {"500 sem exceção", "Bearer a", "", {{500, "erro"}}, {}, false, 500, {"GET /api/x"}, {"Bearer a"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    SetUp();
    // Set after SetUp, which does not clear the tokens of the previous case.
    tokens_ = {c.access, c.refresh};
    // Several cases leave the renewal's list empty, which works because they expect no call to
    // that route.
    Responde({{"GET /api/x", c.recurso}, {"GET /api/auth/refresh", c.renovacao}});
    TTrevinusRequest r(config_);
    EXPECT_EQ(r.Resource("/api/x").Get(), c.resultado);
    EXPECT_EQ(r.StatusCode(), c.status);
    EXPECT_EQ(Chamadas(), c.chamadas);
    std::vector<std::string> autorizacoes;
    // A missing header reads as an empty string, which is what the case without tokens expects.
    for (const auto& q : fake_->Requisicoes()) autorizacoes.push_back(q.Cabecalho("Authorization"));
    EXPECT_EQ(autorizacoes, c.autorizacoes);
    EXPECT_EQ(tokens_.RefreshToken, c.refresh) << "the refresh token stays";
  }
}

TEST_F(Trevinus, EnderecoParametrosECabecalhos) {
  Responde({{"GET /api/fluxo/pessoas", {{200, "{}"}}}});
  TTrevinusRequest r(config_);
  // The two slashes meeting between resource and suffix become one, and a leading one is added.
  // The parameter with an empty value is left out of the query.
  r.Resource("api/fluxo/").ResourceSuffix("/pessoas").AddParam("fields", "documento_pes,eq,1 2/ç&x=y").AddParam("vazio", "");
  EXPECT_TRUE(r.Get());
  // Everything special in the value is encoded, so it cannot start a new parameter: the comma
  // gives %2C, the space %20, the ampersand %26, and the ç its two UTF-8 bytes, %C3%A7.
  EXPECT_EQ(Chamadas(), std::vector<std::string>{"GET /api/fluxo/pessoas?fields=documento_pes%2Ceq%2C1%202%2F%C3%A7%26x%3Dy"});

  // A header value holding a line break is refused before anything goes out.
  TTrevinusRequest q(config_);
  q.Resource("/api/x").AddHeader("x-system", "ZAV\r\nX-Outro: 1");
  EXPECT_THROW(q.Get(), web::HttpError);
  // Still the one request from the first half, so the refused header sent nothing.
  EXPECT_EQ(fake_->Requisicoes().size(), 1u);
}

// The rows may come as an array under data, as a bare array, or as a single object, which makes
// one row. An empty list and an empty body both give an open dataset with no rows, not an error.
TEST_F(Trevinus, DataSetPreenchido) {
  struct {
    const char* corpo;
    std::vector<std::string> nomes;
  } casos[] = {
      {R"({"data": []})", {}},
      {R"({"data": [{"id_pes": 7, "nome_pes": "ANA"}, {"id_pes": 8, "nome_pes": "BIA"}]})", {"ANA", "BIA"}},
      {R"({"id_pes": 9, "nome_pes": "CAIO"})", {"CAIO"}},
      {R"([{"id_pes": 1, "nome_pes": "DORA"}])", {"DORA"}},
      {"", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.corpo);
    fake_->Responde(200, c.corpo);
    data::TClientDataSet ds("mPessoas");
    // The test declares the fields itself, and the answers use the same names as their JSON keys.
    ds.AddField("id_pes", data::FieldType::Largeint);
    ds.AddField("nome_pes", data::FieldType::String, 60);
    TTrevinusRequest r(config_);
    EXPECT_TRUE(r.Resource("/api/fluxo/pessoas").DataSet(&ds).Get());
    EXPECT_TRUE(ds.Active());
    std::vector<std::string> nomes;
    for (ds.First(); !ds.Eof(); ds.Next()) nomes.push_back(ds.FieldByName("nome_pes").AsString());
    EXPECT_EQ(nomes, c.nomes);
  }
}

// Every call has the configured limit; a GET whose connection dropped goes once more, a POST never.
TEST_F(Trevinus, TempoLimiteEConexaoPerdida) {
  // The fake answers after 4 seconds and the limit is 1, so a test finishing under 3 seconds shows
  // that the call was cut and not simply answered.
  config_.TempoLimite = 1000ms;
  fake_->Responde(200, "{}", 4000ms);
  const auto inicio = std::chrono::steady_clock::now();
  try {
    TTrevinusRequest(config_).Resource("/api/x").Post();
    // Reached only when Post returns without throwing.
    FAIL() << "sem tempo esgotado";
  } catch (const web::HttpError& e) {
    EXPECT_EQ(e.cause(), web::HttpError::Cause::Timeout);
    EXPECT_EQ(std::string(e.what()).rfind("tempo esgotado", 0), 0u) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3000ms);

  // Starts a new fake and puts the limit back to 5 seconds, so what follows fails from the dropped
  // connection and not from time.
  SetUp();
  fake_->RespondeCom([](const RequisicaoGravada&) { return RespostaFake{.derruba = true}; });
  EXPECT_THROW(TTrevinusRequest(config_).Resource("/api/fluxo/fluxos").Body({{"a", 1}}).Post(), web::HttpError);
  // A dropped POST may already have been carried out, so repeating it could create a second flow.
  // A GET changes nothing and can go again, which is why it appears twice in the list below.
  EXPECT_EQ(Chamadas(), std::vector<std::string>{"POST /api/fluxo/fluxos"});
  EXPECT_THROW(TTrevinusRequest(config_).Resource("/api/x").Get(), web::HttpError);
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /api/fluxo/fluxos", "GET /api/x", "GET /api/x"}));
}

// --- operations ---------------------------------------------------------------------------------

// The fake checks the login's signature itself.
void ServicoDeLogin(FakeServico& fake) {
  // Only the right password gets the key pair, and only the matching signature gets the tokens, so
  // each half of the login can be refused separately.
  fake.RespondeCom([](const RequisicaoGravada& r) {
    if (r.caminho != "/api/auth/login") return RespostaFake{404, "{}"};
    if (r.metodo == "POST") {
      const auto corpo = nlohmann::json::parse(r.corpo);
      if (r.Cabecalho("x-system") != "ZAV" || corpo.value("password", "") != "s3nh@") return RespostaFake{401, "{}"};
      return RespostaFake{200, R"({"public_key":"pub-77c1","private_key":"priv-9f3a"})"};
    }
    // All three headers must match: the signature, the public key it was made over, and the system
    // code.
    if (r.Cabecalho("Authorization") == "deee362ba2f59a21ee3b62f50b528f6b69c6cfb6" &&
        r.Cabecalho("x-public-key") == "pub-77c1" && r.Cabecalho("x-system") == "ZAV")
      return RespostaFake{200, R"({"access":"a.eyJpZF9waG90byI6IjQyIn0.s","refresh":"r1"})"};
    return RespostaFake{401, "{}"};
  });
}

TEST_F(Trevinus, Login) {
  // The expected value is written out and is the same one the fake compares with, so a change in
  // the signing shows here first, apart from any HTTP call.
  EXPECT_EQ(AssinaturaTrevinus("priv-9f3a", "pub-77c1:maria.souza:ZAV"), "deee362ba2f59a21ee3b62f50b528f6b69c6cfb6");
  ServicoDeLogin(*fake_);
  TTrevinus t(config_);
  auto token = t.Login("maria.souza", "s3nh@", "ZAV");
  ASSERT_TRUE(token);
  // The service sends bare tokens. The client adds the Bearer prefix to both before storing them,
  // so they can go into the Authorization header as they are.
  EXPECT_EQ(token->Access, "Bearer a.eyJpZF9waG90byI6IjQyIn0.s");
  EXPECT_EQ(tokens_.AccessToken, "Bearer a.eyJpZF9waG90byI6IjQyIn0.s");
  EXPECT_EQ(tokens_.RefreshToken, "Bearer r1");
  const auto req = fake_->Requisicoes();
  ASSERT_EQ(req.size(), 2u);
  EXPECT_EQ(req[1].metodo, "GET");
  EXPECT_TRUE(req[1].corpo.empty()) << "the signed call carries no body";
  // Checks the paths only: the POST has to carry the password in its body.
  for (const auto& q : req) EXPECT_EQ(q.caminho.find("s3nh"), std::string::npos);

  // A refused login, and a wrong password, keep the tokens.
  EXPECT_FALSE(t.Login("maria.souza", "errada", "ZAV"));
  // The password is right, so the keys are given, but a signature over another login does not
  // match and the GET answers 401.
  EXPECT_FALSE(t.Login("outro.usuario", "s3nh@", "ZAV"));
  EXPECT_EQ(tokens_.AccessToken, "Bearer a.eyJpZF9waG90byI6IjQyIn0.s");
  EXPECT_EQ(tokens_.RefreshToken, "Bearer r1");
}

TEST_F(Trevinus, Operacoes) {
  // Declared before the table because the cases capture it by reference. The loop assigns it a new
  // client each time, and the captured lambdas then use that one.
  TTrevinus t(config_);
  struct Caso {
    const char* nome;
    Rotas rotas;
    // Each call turns its result into text, so numbers, booleans, records and error messages can
    // share one table.
    std::function<std::string()> chama;
    std::string resultado;
    std::vector<std::string> chamadas;
  } casos[] = {
      {"não lidas", {{"GET /api/fluxo/inbox/unread", {{200, R"({"count": 5})"}}}}, [&] { return std::to_string(t.NaoLidas()); },
       "5", {"GET /api/fluxo/inbox/unread"}},
      {"não lidas falhando", {{"GET /api/fluxo/inbox/unread", {{500, ""}}}}, [&] { return std::to_string(t.NaoLidas()); },
       "0", {"GET /api/fluxo/inbox/unread"}},
      {"AlterarSenha 204", {{"PUT /api/auth/users/12", {{204, ""}}}}, [&] { return std::to_string(t.AlterarSenha("x", 12)); },
       "1", {"PUT /api/auth/users/12"}},
      {"AlterarSenha 200 é falso", {{"PUT /api/auth/users/12", {{200, "{}"}}}},
       [&] { return std::to_string(t.AlterarSenha("x", 12)); }, "0", {"PUT /api/auth/users/12"}},
      {"novo fluxo", {{"POST /api/fluxo/fluxos", {{201, R"({"id_fxo": 91})"}}}},
       [&] { return std::to_string(t.NovoFluxo({{"assunto", "Fatura"}})); }, "91", {"POST /api/fluxo/fluxos"}},
      {"fluxo lido", {{"GET /api/fluxo/fluxos/91", {{200, R"({"id_fxo": 91})"}}}},
       [&] { return t.Fluxos(91)->dump(); }, R"({"id_fxo":91})", {"GET /api/fluxo/fluxos/91"}},
      {"fluxo que falta", {}, [&] { return std::to_string(t.Fluxos(92).has_value()); }, "0", {"GET /api/fluxo/fluxos/92"}},
      {"tramitar", {{"POST /api/fluxo/inbox/fluxos/91/tramites", {{201, "{}"}}}},
       [&] { return std::to_string(t.Tramitar(91, {{"id_fxo_tra", 91}})); }, "1", {"POST /api/fluxo/inbox/fluxos/91/tramites"}},
      {"pessoa sem usuário",
       {{"GET /api/auth/anonymous", {{200, "{}"}}},
        {"GET /api/fluxo/pessoas",
         {{200, R"({"data":[{"id_pes":3,"tipo_pes":1,"documento_pes":"123","nome_pes":"ANA","status_pes":1}]})"}}},
        {"GET /api/auth/users", {{200, R"({"data":[]})"}}}},
       [&] {
         // A person without a user is still found: the id stays 0 and the login empty. The
         // person's id, 3, from the second call goes into the filter of the third.
         auto p = t.UsuarioPorDocumento("123");
         return p->Nome + "|" + std::to_string(p->IdUsuario) + "|" + p->Login;
       },
       "ANA|0|",
       {"GET /api/auth/anonymous", "GET /api/fluxo/pessoas?fields=documento_pes%2Ceq%2C123",
        "GET /api/auth/users?fields=id_pes_usr%2Ceq%2C3%3Btipo_usr%2Ceq%2C0"}},
      {"pessoa com usuário",
       {{"GET /api/auth/anonymous", {{200, "{}"}}},
        {"GET /api/fluxo/pessoas",
         {{200, R"({"data":[{"id_pes":3,"tipo_pes":1,"documento_pes":"123","nome_pes":"ANA","status_pes":1}]})"}}},
        {"GET /api/auth/users", {{200, R"({"data":[{"id_usr":44,"login_usr":"ana"}]})"}}}},
       [&] {
         // The same three calls as in the case before, so they are not listed again; only the
         // user's data differ.
         auto p = t.UsuarioPorDocumento("123");
         return p->Nome + "|" + std::to_string(p->IdUsuario) + "|" + p->Login;
       },
       "ANA|44|ana", {}},
      {"sistema autorizado",
       {{"GET /api/auth/anonymous", {{200, "{}"}}}, {"GET /api/auth/users/44/authorized-systems", {{200, R"([{"id":1}])"}}}},
       [&] { return std::to_string(t.SistemaAutorizado("ZAV", 44)); }, "1",
       {"GET /api/auth/anonymous", "GET /api/auth/users/44/authorized-systems?fields=sigla_ruz%2Ceq%2CZAV"}},
      {"vincular sistema",
       {{"GET /api/auth/anonymous", {{200, "{}"}}},
        {"GET /api/auth/systems", {{200, R"({"data":[{"id_ruz":5}]})"}}},
        {"GET /api/auth/groups", {{200, R"({"data":[{"id_grp":8}]})"}}},
        {"PUT /api/auth/users/44", {{204, ""}}}},
       [&] { return std::to_string(t.VincularSistema("ZAV", 44)); }, "1",
       {"GET /api/auth/anonymous", "GET /api/auth/systems?fields=sigla_ruz%2Ceq%2CZAV",
        "GET /api/auth/groups?fields=id_ruz_grp%2Ceq%2C5", "PUT /api/auth/users/44"}},
      {"sistema desconhecido",
       {{"GET /api/auth/anonymous", {{200, "{}"}}}, {"GET /api/auth/systems", {{200, R"({"data":[]})"}}}},
       [&] {
         try {
           // Without an exception the lambda returns an empty string, which differs from the
           // expected message and fails the case.
           t.VincularSistema("XYZ", 44);
         } catch (const std::exception& e) {
           return std::string(e.what());
         }
         return std::string();
       },
       "Nenhum sistema cadastrado com a sigla XYZ", {}},
      {"sistema sem grupos",
       {{"GET /api/auth/anonymous", {{200, "{}"}}},
        {"GET /api/auth/systems", {{200, R"({"data":[{"id_ruz":5}]})"}}},
        {"GET /api/auth/groups", {{200, R"({"data":[]})"}}}},
       [&] {
         try {
           // The system is found here with id 5, but it has no groups. There is nothing to assign
           // the user to, so the call throws before the PUT.
           t.VincularSistema("ZAV", 44);
         } catch (const std::exception& e) {
           return std::string(e.what());
         }
         return std::string();
       },
       "Nenhum grupo de usuário cadastrado para o sistema ZAV", {}},
      {"fluxo 0 não chama nada", {},
       [&] {
         try {
           // An id of 0 is refused by the client itself, before any request.
           t.Tramitar(0, {{"id_fxo_tra", 0}});
         } catch (const std::exception& e) {
           return std::string(e.what());
         }
         return std::string();
       },
       "Identificador de processo inválido", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    SetUp();
    // Must come after SetUp, which starts a fake at a new address and writes it to config_.
    t = TTrevinus(config_);
    Responde(c.rotas);
    EXPECT_EQ(c.chama(), c.resultado);
    // An empty list normally means that the calls are not checked. In the case of flow 0 the empty
    // list is the point, so it is compared all the same.
    if (!c.chamadas.empty() || std::string(c.nome) == "fluxo 0 não chama nada") {
      EXPECT_EQ(Chamadas(), c.chamadas);
    }
  }
  // The bodies as the service reads them.
  SetUp();
  t = TTrevinus(config_);
  Responde({{"PUT /api/auth/users/12", {{204, ""}}}});
  t.AlterarSenha("nova", 12);
  EXPECT_EQ(nlohmann::json::parse(fake_->Requisicoes()[0].corpo), nlohmann::json({{"senha_usr", "nova"}}));
  SetUp();
  t = TTrevinus(config_);
  Responde({{"GET /api/auth/anonymous", {{200, "{}"}}},
            {"GET /api/auth/systems", {{200, R"({"data":[{"id_ruz":5}]})"}}},
            {"GET /api/auth/groups", {{200, R"({"data":[{"id_grp":8}]})"}}},
            {"PUT /api/auth/users/44", {{204, ""}}}});
  t.VincularSistema("ZAV", 44);
  // Index 3 is the PUT, after the anonymous call, the system and the groups. The group's id
  // arrives as the number 8 and goes out as the string "8".
  EXPECT_EQ(nlohmann::json::parse(fake_->Requisicoes()[3].corpo),
            nlohmann::json::parse(R"({"grupos":[{"id_grp_gru":"8","object_state":"INSERTED"}]})"));
}

// The photo's id comes from the access token's payload, in either Base64 alphabet.
TEST_F(Trevinus, DownloadDaFoto) {
  Responde({{"GET /api/files/arquivos/42/download", {{200, "JPEGDATA"}}}});
  // The two payloads differ only in the closing padding sign. Both must lead to file 42, the one
  // route that answers.
  for (const char* payload : {"eyJpZF9waG90byI6IjQyIn0", "eyJpZF9waG90byI6IjQyIn0="}) {
    SCOPED_TRACE(payload);
    tokens_.AccessToken = std::string("Bearer h.") + payload + ".s";
    std::stringstream s;
    EXPECT_TRUE(TTrevinus(config_).Download(s));
    EXPECT_EQ(s.str(), "JPEGDATA");
  }
  // An error answer is no photo, whatever its body.
  Responde({{"GET /api/files/arquivos/42/download", {{404, "{\"erro\":\"arquivo não encontrado\"}"}}}});
  {
    std::stringstream s;
    // The error body must not reach the stream, where it would pass for image data. The token is
    // the one left by the loop, so the path is the same.
    EXPECT_FALSE(TTrevinus(config_).Download(s));
    EXPECT_EQ(s.str(), "");
  }
  // With no dots the token has no payload part to take the id from. This throws instead of
  // returning false, which is kept for an answer that is not a photo.
  tokens_.AccessToken = "Bearer semponto";
  std::stringstream s;
  EXPECT_THROW(TTrevinus(config_).Download(s), std::exception);
}

// --- file store ---------------------------------------------------------------------------------

struct Parte {
  // The header lines as one block, without the blank line that ends them.
  std::string cabecalhos;
  std::string corpo;
};

// The parts of a multipart body by its boundary, in order.
std::vector<Parte> Partes(const RequisicaoGravada& r) {
  const std::string tipo = r.Cabecalho("Content-Type");
  // Skips the 9 characters of "boundary=" and takes the rest of the header, so the boundary must
  // be its last item and unquoted. In the body each delimiter has two more dashes in front.
  const std::string limite = "--" + tipo.substr(tipo.find("boundary=") + 9);
  std::vector<Parte> out;
  size_t p = r.corpo.find(limite);
  while (p != std::string::npos) {
    p += limite.size();
    // The closing delimiter is the one followed by two dashes; no part comes after it.
    if (r.corpo.compare(p, 2, "--") == 0) break;
    p += 2;  // CRLF
    const size_t fim_cab = r.corpo.find("\r\n\r\n", p);
    // The search includes the line break before the delimiter, because that break belongs to the
    // delimiter and not to the part. Binary content therefore comes out byte for byte.
    const size_t prox = r.corpo.find("\r\n" + limite, fim_cab);
    out.push_back({r.corpo.substr(p, fim_cab - p), r.corpo.substr(fim_cab + 4, prox - fim_cab - 4)});
    // Skips that line break and stands at the delimiter itself, as at the start of the loop.
    p = prox + 2;
  }
  return out;
}

TEST_F(Trevinus, Envio) {
  const std::filesystem::path pdf = config_.PastaEnvios / "relatorio.pdf";
  // The explicit length keeps the zero byte in the middle, where a C string would end. The text
  // has 19 bytes, and 20 takes in the literal's closing zero as well.
  const std::string bytes = std::string("%PDF-1.4\n\x00\xff binario", 20);
  // The temporary stream closes at the end of this statement, so the file is complete before any
  // upload reads it.
  std::ofstream(pdf, std::ios::binary) << bytes;
  struct {
    int status;
    std::string corpo;
    // The status decides before the body does: 202 gives 0 although an id is present. With 200 or
    // 201 the id is read whether it is a string or a number.
    int64_t resultado;
  } casos[] = {{202, R"({"cod_pas_arq":"57"})", 0}, {201, R"({"cod_pas_arq":"57"})", 57}, {200, R"({"cod_pas_arq":58})", 58},
               {403, "{}", 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.status);
    SetUp();
    // A refresh token is available, so in the 403 case the single recorded call shows that the
    // client chose not to renew.
    tokens_ = {"Bearer a1", "Bearer r1"};
    fake_->Responde(c.status, c.corpo);
    TTrevinusFilesArquivo a;
    a.Pasta = 31;
    a.Descricao = "Relatório";
    a.Arquivo = pdf.string();
    EXPECT_EQ(TTrevinus(config_).Files().Enviar(a), c.resultado);
    ASSERT_EQ(Chamadas(), std::vector<std::string>{"POST /api/files/arquivos"}) << "no renewal on the upload";
    const RequisicaoGravada r = fake_->Requisicoes()[0];
    EXPECT_EQ(r.Cabecalho("Authorization"), "Bearer a1");
    const auto partes = Partes(r);
    ASSERT_EQ(partes.size(), 2u);
    // The service sees only the file's name, never the folder it lies in.
    EXPECT_NE(partes[0].cabecalhos.find("name=\"file\"; filename=\"relatorio.pdf\""), std::string::npos);
    EXPECT_NE(partes[0].cabecalhos.find("Content-Type: application/pdf"), std::string::npos);
    EXPECT_EQ(partes[0].corpo, bytes);
    EXPECT_NE(partes[1].cabecalhos.find("name=\"json\""), std::string::npos);
    EXPECT_NE(partes[1].cabecalhos.find("Content-Type: application/json; charset=utf-8"), std::string::npos);
    EXPECT_NE(partes[1].cabecalhos.find("Content-Transfer-Encoding: 8bit"), std::string::npos);
    const auto json = nlohmann::json::parse(partes[1].corpo);
    // The folder id goes out as the number 31, under the same key in which the answer brings the
    // result.
    EXPECT_EQ(json["cod_pas_arq"], 31);
    EXPECT_EQ(json["descricao_arq"], "Relatório");
    EXPECT_EQ(json["content_type_arq"], "application/pdf");
    EXPECT_EQ(partes[1].corpo.find("relatorio.pdf"), std::string::npos) << "no local path in the JSON";
  }
  // A file outside the session's folder is refused before a byte is sent.
  SetUp();
  // This file exists, so its refusal comes from where it lies and not from a failed read.
  const std::filesystem::path fora = pasta_->path() / "fora.pdf";
  std::ofstream(fora) << "x";
  // Four ways to be refused: a file beside the folder, a path that begins inside it and climbs out
  // with two dots, a system file, and a file inside it that does not exist. The second would pass
  // a plain comparison of the path's beginning.
  for (const std::string& caminho : {fora.string(), (config_.PastaEnvios / ".." / "fora.pdf").string(), std::string("/etc/passwd"),
                                    (config_.PastaEnvios / "falta.pdf").string()}) {
    TTrevinusFilesArquivo a;
    a.Arquivo = caminho;
    EXPECT_THROW(TTrevinus(config_).Files().Enviar(a), std::runtime_error) << caminho;
  }
  EXPECT_TRUE(fake_->Requisicoes().empty());
}

TEST_F(Trevinus, CadastrosEPastas) {
  // The folder's description is the moment of its making.
  TTrevinusFilesPasta fixa(DateTime{Date::FromYMD(2026, 12, 14), *Time::Parse("09:30:00")});
  EXPECT_EQ(fixa.Descricao, "14/12/2026 - 09:30:00");

  struct Caso {
    const char* nome;
    Rotas rotas;
    // The new folder's id, or 0 when it was not created. A failed root lookup does not stop the
    // call: the folder is posted under parent 0, and the service's refusal then gives the 0.
    int64_t resultado;
    std::vector<std::string> chamadas;
  } casos[] = {
      {"pasta na raiz",
       {{"GET /api/files/cadastros/7/pastas", {{200, R"([{"cod_pas": 70}])"}}}, {"POST /api/files/pastas/70", {{201, R"({"cod_pas": 71})"}}}},
       71, {"GET /api/files/cadastros/7/pastas?fields=raiz_pas%2Ceq%2CS", "POST /api/files/pastas/70"}},
      {"raiz não encontrada posta em /0",
       {{"GET /api/files/cadastros/7/pastas", {{500, ""}}}, {"POST /api/files/pastas/0", {{400, "{}"}}}},
       0, {"GET /api/files/cadastros/7/pastas?fields=raiz_pas%2Ceq%2CS", "POST /api/files/pastas/0"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    SetUp();
    Responde(c.rotas);
    TTrevinusFilesPasta p(DateTime{Date::FromYMD(2026, 12, 14), *Time::Parse("09:30:00")});
    p.Cadastro = 7;
    EXPECT_EQ(TTrevinus(config_).Files().PastaRaiz(p), c.resultado);
    EXPECT_EQ(Chamadas(), c.chamadas);
  }
  // The fake is still the last case's, so index 1 is the POST made under parent 0. The register's
  // id, 7, and the fixed flags are sent even though no root was found.
  EXPECT_EQ(nlohmann::json::parse(fake_->Requisicoes()[1].corpo),
            nlohmann::json::parse(R"({"descr_pas":"14/12/2026 - 09:30:00","cod_cad_pas":7,"raiz_pas":"N","alterar_pas":"S",
                                      "excluir_pas":"S","abrir_pas":"S","criar_pas":"S","upload_pas":"S"})"));

  SetUp();
  Responde({{"POST /api/files/cadastros", {{201, R"({"cod_cad": 7})"}}}, {"PUT /api/files/cadastros/7", {{204, ""}}}});
  TTrevinusFilesCadastro cad;
  cad.Tabela = "doc_fluxo";
  cad.Origem = "0123456789ABCDEF";
  // Needed only by AlterarCadastro, which puts it in the path. NovoCadastro ignores it and returns
  // the id from the service's answer.
  cad.Id = 7;
  EXPECT_EQ(TTrevinus(config_).Files().NovoCadastro(cad), 7);
  EXPECT_TRUE(TTrevinus(config_).Files().AlterarCadastro(cad));
  EXPECT_EQ(Chamadas(), (std::vector<std::string>{"POST /api/files/cadastros", "PUT /api/files/cadastros/7"}));
  EXPECT_EQ(nlohmann::json::parse(fake_->Requisicoes()[0].corpo),
            nlohmann::json({{"tabela_cad", "doc_fluxo"}, {"sistema_cad", "ZIV"}, {"origem_cad", "0123456789ABCDEF"}}))
      << "the register's id is no member";
}

}  // namespace
}  // namespace orv
