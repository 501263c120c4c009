// "Enviar Trevinus" of the report preview, through the session protocol: the users' list printed for
// real, its PDF filed in a loopback fake of the document-flow service over HTTPS (register, root folder,
// new folder, upload), the session logged in with the user's own password, then the service's inbox opened.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

#include "admin/u_envio_trevinus.h"
#include "shell/u_criptografa.h"
#include "shell/u_sessao.h"
#include "tests/admin/sessao_admin.h"
#include "tests/support/fake_servico.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::RequisicaoGravada;
using test::RespostaFake;

// The tests encrypt the stored password with this key and also set it as the session's key, so the
// code under test can turn the stored bytes back into kSenha.
constexpr const char* kChave = "qwert";
constexpr const char* kSenha = "s3nh@-Adm";

// Each test starts with its own database, certificate and fake. Servico chooses the fake's
// answers, Preview opens a session pointed at it, and the test then clicks btnFluxo and compares
// the recorded requests with the messages and opened addresses.
class EnvioTrevinus : public ::testing::Test {
 protected:
  // The certificate comes first because the fake is built on it. The password is committed here,
  // before Preview opens a session on these tables.
  void SetUp() override {
    cert_ = test::CriaCertificadoTeste(pasta_.path());
    fake_ = std::make_unique<test::FakeServico>(cert_);
    auto att = b_.Principal().Open();
    auto tx = att->Start();
    att->Execute(*tx, "UPDATE USUARIOS SET SENHA = ? WHERE CODIGO = 1", {TEvCriptografa(kChave).TextToCriptoBin(kSenha)});
    tx->Commit();
  }

  // The service: a login that checks its signature, and each file-store step answering as `falha` says;
  // the upload answers after `atraso`.
  void Servico(const std::string& falha, std::chrono::milliseconds atraso = {}) {
    // The handler takes falha and atraso by value, since it runs after this method has returned.
    // It captures this so that login_ is read when a request arrives, which lets Servico be called
    // before Preview has filled login_.
    fake_->RespondeCom([this, falha, atraso](const RequisicaoGravada& r) {
      // Routes are compared without the query. With no question mark, find gives npos and substr
      // keeps the whole path.
      const std::string caminho = r.caminho.substr(0, r.caminho.find('?'));
      if (caminho == "/api/auth/login" && r.metodo == "POST") {
        // The password is compared in clear, so this answers 200 only if the client decrypted the
        // stored value correctly.
        if (nlohmann::json::parse(r.corpo).value("password", "") != kSenha) return RespostaFake{401, "{}"};
        return RespostaFake{200, R"({"public_key":"pub-1","private_key":"priv-1"})"};
      }
      // The second half of the login: the signature must be made with the private key just handed
      // out, over public key, login and system code joined by colons. Another user's login gives
      // 401.
      if (caminho == "/api/auth/login")
        return r.Cabecalho("Authorization") == AssinaturaTrevinus("priv-1", "pub-1:" + login_ + ":ZAV")
                   ? RespostaFake{200, R"({"access":"a1","refresh":"r1"})"}
                   : RespostaFake{401, "{}"};
      // From here on every route needs the access token. The login gives out a bare a1, so the
      // client has to add the Bearer prefix itself.
      if (r.Cabecalho("Authorization") != "Bearer a1") return RespostaFake{401, "{}"};
      // The ids chain the steps together: register 7 leads to root folder 70, which leads to new
      // folder 71. A client that drops or mixes up an id falls through to the final 404.
      if (caminho == "/api/files/cadastros" && r.metodo == "POST")
        return falha == "cadastro" ? RespostaFake{500, "{}"} : RespostaFake{201, R"({"cod_cad": 7})"};
      if (caminho == "/api/files/cadastros/7/pastas") return RespostaFake{200, R"([{"cod_pas": 70}])"};
      if (caminho == "/api/files/pastas/70")
        return falha == "pasta" ? RespostaFake{400, "{}"} : RespostaFake{201, R"({"cod_pas": 71})"};
      // The failing upload answers 202, a success code in HTTP, to show that the client does not
      // take every 2xx as filed. The folder id comes back as a string here, though the earlier ids
      // are numbers.
      if (caminho == "/api/files/arquivos")
        return falha == "arquivo" ? RespostaFake{202, "{}"}
                                  : RespostaFake{.status = 201, .corpo = R"({"cod_pas_arq": "71"})", .atraso = atraso};
      return RespostaFake{404, "{}"};
    });
  }

  // A session whose settings point at the fake (or not), showing the users' list printed; `tempo_limite`
  // seconds for each call when not 0.
  std::unique_ptr<web::test::TestClient> Preview(bool integrado, int tempo_limite = 0) {
    // The settings are changed through Run, where SessaoAtual() is this client's session, and
    // before the register opens. The fake's address is read here, so a test that replaces fake_
    // must do so before calling Preview.
    auto c = test::AbreAdmin(b_);
    c->Run([&] {
      TSessaoOrvalune& s = SessaoAtual();
      if (tempo_limite > 0) s.config.fluxo_tempo_limite = tempo_limite;
      if (integrado) {
        s.config.fluxo_endereco = fake_->Endereco();
        s.config.fluxo_portal = "https://portal.example/";
      }
      // The fake's certificate is its own authority, so the HTTPS calls can be verified only with
      // this file configured.
      s.config.ca_arquivo = cert_.certificado.string();
      s.config.chave_senha_usuarios = kChave;
      auto registro = std::make_shared<TRegistroFormularios>();
      RegistraTrevinus(*registro);
      s.formularios = registro;
      // Kept for the fake's signature check and for the expected messages and addresses.
      login_ = s.mm.US_LOGIN;
    });
    test::AbreCadastro(*c, "btnUsuarios");
    test::Clica(*c, "btnImprimir");
    // The preview takes two steps: btnImprimir brings up BitImprimir, and that brings up
    // frmImpressao. Each wait keeps the next click from reaching a control that is not there yet.
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("BitImprimir"); }));
    test::Clica(*c, "BitImprimir");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("frmImpressao"); }));
    return c;
  }

  // Collects the addresses the client was told to open, in order. An empty list means that no page
  // was opened.
  std::vector<std::string> Aberturas(web::test::TestClient& c) {
    std::vector<std::string> out;
    for (const auto& op : c.Ops())
      if (op.value("op", "") == "open") out.push_back(op.value("url", ""));
    return out;
  }

  // Members are destroyed in reverse order, so the fake goes before the certificate's folder is
  // removed.
  test::TempDir pasta_{"orv-envio-trevinus"};
  test::CertificadoTeste cert_;
  std::unique_ptr<test::FakeServico> fake_;
  test::BancosTabelas b_{true};
  std::string login_;  // the session user's, set before the first call reaches the fake
};

TEST_F(EnvioTrevinus, EscondidoSemServico) {
  auto c = Preview(false);
  EXPECT_EQ(c->Prop("btnFluxo", "hidden"), true);
}

TEST_F(EnvioTrevinus, ArquivaORelatorioEAbreOPortal) {
  Servico("");
  auto c = Preview(true);
  // A visible button has no hidden property at all, so the check is for null and not for false.
  EXPECT_TRUE(c->Prop("btnFluxo", "hidden").is_null());
  EXPECT_EQ(c->Text("btnFluxo"), "Enviar Trevinus");
  c->Click("btnFluxo");
  ASSERT_TRUE(c->WaitIdle());
  const auto req = fake_->Requisicoes();
  std::vector<std::string> chamadas;
  for (const auto& r : req) chamadas.push_back(r.metodo + " " + r.caminho);
  // Two login calls, then four filing calls, each needing an id from an earlier answer. The root
  // folder is found by a filter on raiz_pas, with the equals sign and commas of the query
  // percent-encoded where they belong to the value.
  EXPECT_EQ(chamadas, (std::vector<std::string>{"POST /api/auth/login", "GET /api/auth/login", "POST /api/files/cadastros",
                                                "GET /api/files/cadastros/7/pastas?fields=raiz_pas%2Ceq%2CS",
                                                "POST /api/files/pastas/70", "POST /api/files/arquivos"}));
  ASSERT_EQ(req.size(), 6u);
  const auto cadastro = nlohmann::json::parse(req[2].corpo);
  EXPECT_EQ(cadastro["tabela_cad"], "doc_fluxo");
  EXPECT_EQ(cadastro["sistema_cad"], "ZIV");
  // The origin differs from run to run, so only its form is checked: exactly 16 uppercase
  // hexadecimal digits.
  EXPECT_TRUE(std::regex_match(cadastro["origem_cad"].get<std::string>(), std::regex("[0-9A-F]{16}"))) << cadastro;
  EXPECT_EQ(nlohmann::json::parse(req[4].corpo)["cod_cad_pas"], 7);

  // The upload carries the preview's PDF.
  std::string arquivo;
  // The cache folder belongs to the session, so its path is read inside Run and used outside.
  c->Run([&] { arquivo = web::Session::Current().CacheDir().string(); });
  std::string pdf;
  for (const auto& e : std::filesystem::directory_iterator(arquivo))
    if (e.path().extension() == ".pdf") {
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      pdf = s.str();
    }
  ASSERT_FALSE(pdf.empty());
  // The file is read in binary and searched for whole, so a truncated or re-encoded upload fails
  // here.
  EXPECT_NE(req[5].corpo.find(pdf), std::string::npos) << "the PDF's bytes in the file part";
  EXPECT_EQ(req[5].corpo.find(arquivo), std::string::npos) << "no local path";

  // The password travels in the login's body alone.
  for (size_t i = 0; i < req.size(); ++i) {
    // Joins path, body and all header names and values of a request, so the password is looked for
    // everywhere. It must be found at index 0, the login POST, and at no other index.
    std::string tudo = req[i].caminho + req[i].corpo;
    for (const auto& [n, v] : req[i].cabecalhos) tudo += n + v;
    EXPECT_EQ(tudo.find(kSenha) != std::string::npos, i == 0) << chamadas[i];
  }
  EXPECT_EQ(Aberturas(*c), std::vector<std::string>{"https://portal.example/credentials/login?user=" + login_ +
                                                    "&sys=ZAV&continueTo=%2Finbox%2Fsend%3FfolderId%3D71"});

  // A second send reuses the session's tokens: no new login.
  c->Click("btnFluxo");
  ASSERT_TRUE(c->WaitIdle());
  // The first send made 6 calls and the second adds only the 4 filing ones, giving 10. Index 6 is
  // therefore the second send's first call, and it is already the register.
  EXPECT_EQ(fake_->Requisicoes().size(), 10u);
  EXPECT_EQ(fake_->Requisicoes()[6].caminho, "/api/files/cadastros");
}

// The counts show where the sending stopped. Two login calls and the register make 3, the root
// lookup and new folder make 5, and the upload makes 6. Nothing may follow the refused step.
TEST_F(EnvioTrevinus, EtapaRecusadaParaOEnvio) {
  struct {
    const char* falha;
    const char* mensagem;
    size_t chamadas;
  } casos[] = {
      {"cadastro", "Não foi possível enviar o documento ao Trevinus: criar o cadastro.", 3},
      {"pasta", "Não foi possível enviar o documento ao Trevinus: criar a pasta.", 5},
      {"arquivo", "Não foi possível enviar o documento ao Trevinus: enviar o arquivo.", 6},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.falha);
    // A new fake for each case starts the recorded requests at zero. Preview follows, as the
    // session needs the new address.
    fake_ = std::make_unique<test::FakeServico>(cert_);
    Servico(caso.falha);
    auto c = Preview(true);
    c->Click("btnFluxo");
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(test::UltimaMensagemDaSessao(*c), caso.mensagem);
    EXPECT_EQ(fake_->Requisicoes().size(), caso.chamadas);
    EXPECT_TRUE(Aberturas(*c).empty());
  }
}

// A slow upload goes through within the default limit; the setting's limit cuts a call at its time.
TEST_F(EnvioTrevinus, EnvioLentoEOTempoLimiteDaConfiguracao) {
  using namespace std::chrono_literals;
  Servico("", 21s);
  {
    auto c = Preview(true);
    c->Click("btnFluxo");
    // Either result ends the wait, so a failure is reported at once with its message instead of
    // using up the 40 seconds.
    ASSERT_TRUE(c->WaitFor([&] { return !Aberturas(*c).empty() || !test::MensagensDaSessao(*c).empty(); }, 40s));
    EXPECT_EQ(Aberturas(*c).size(), 1u) << test::UltimaMensagemDaSessao(*c);
    EXPECT_EQ(fake_->Requisicoes().size(), 6u);
  }
  // The first client ended with its block, so its fake can be replaced. The new one answers the
  // upload after 8 seconds, against a limit of 2.
  fake_ = std::make_unique<test::FakeServico>(cert_);
  Servico("", 8s);
  auto c = Preview(true, 2);
  const auto inicio = std::chrono::steady_clock::now();
  c->Click("btnFluxo");
  ASSERT_TRUE(c->WaitFor([&] { return !test::MensagensDaSessao(*c).empty(); }, 20s));
  // Six seconds lies between the 2-second limit and the 8-second answer, so passing proves that
  // the limit ended the call, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 6s);
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c).rfind("Não foi possível enviar o documento ao Trevinus: ", 0), 0u)
      << test::UltimaMensagemDaSessao(*c);
  EXPECT_TRUE(Aberturas(*c).empty());
}

TEST_F(EnvioTrevinus, LoginRecusadoOuServicoFora) {
  // A wrong stored password: the login is refused and nothing is filed.
  {
    auto att = b_.Principal().Open();
    auto tx = att->Start();
    // The value is encrypted with the right key, so decryption works and it is the service that
    // refuses it. The single request counted below is the login POST; the signed GET is not tried.
    att->Execute(*tx, "UPDATE USUARIOS SET SENHA = ? WHERE CODIGO = 1", {TEvCriptografa(kChave).TextToCriptoBin("errada")});
    tx->Commit();
  }
  Servico("");
  auto c = Preview(true);
  c->Click("btnFluxo");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c), "Não foi possível entrar no Trevinus com o usuário " + login_ + ".");
  EXPECT_EQ(fake_->Requisicoes().size(), 1u);
  EXPECT_TRUE(Aberturas(*c).empty());

  // The service gone: the cause is shown the same way.
  fake_->Para();
  c->Click("btnFluxo");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c).rfind(
                "Não foi possível enviar o documento ao Trevinus: sem conexão com o servidor", 0),
            0u)
      << test::UltimaMensagemDaSessao(*c);
  EXPECT_TRUE(Aberturas(*c).empty());
}

// The user register's password change goes to the service with the session signed in.
TEST_F(EnvioTrevinus, AlteracaoDeSenha) {
  // This handler compares whole paths, since none of its routes takes a query. The change is
  // accepted only for user 77 and only with the token from the login.
  fake_->RespondeCom([this](const RequisicaoGravada& r) {
    if (r.caminho == "/api/auth/login" && r.metodo == "POST")
      return RespostaFake{200, R"({"public_key":"pub-1","private_key":"priv-1"})"};
    if (r.caminho == "/api/auth/login")
      return r.Cabecalho("Authorization") == AssinaturaTrevinus("priv-1", "pub-1:" + login_ + ":ZAV")
                 ? RespostaFake{200, R"({"access":"a1","refresh":"r1"})"}
                 : RespostaFake{401, "{}"};
    if (r.caminho == "/api/auth/users/77" && r.metodo == "PUT" && r.Cabecalho("Authorization") == "Bearer a1")
      return RespostaFake{204, ""};
    return RespostaFake{404, "{}"};
  });
  auto c = Preview(true);
  bool ok = false;
  std::string erro;
  c->Run([&] {
    // The new password is passed encrypted, as it is stored, and must reach the service in clear.
    // No login has happened yet, so this call makes both login requests before its own PUT.
    ok = AlteraSenhaTrevinus(77, TEvCriptografa(kChave).TextToCriptoBin("Nova#123"));
    // Without the key the second change must throw before calling the service. The total of 3
    // requests below shows that it sent nothing.
    SessaoAtual().config.chave_senha_usuarios.clear();
    try {
      AlteraSenhaTrevinus(77, TEvCriptografa(kChave).TextToCriptoBin("Nova#123"));
    } catch (const std::exception& e) {
      erro = e.what();
    }
  });
  EXPECT_TRUE(ok);
  const auto req = fake_->Requisicoes();
  ASSERT_EQ(req.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(req[2].corpo), nlohmann::json({{"senha_usr", "Nova#123"}}));
  EXPECT_EQ(erro, "a senha gravada não pôde ser decifrada");
}

}  // namespace
}  // namespace orv
