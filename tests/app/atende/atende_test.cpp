// `orvalune serve` as a child process: off loopback it serves only with a launcher key of its own (not one
// that scrambles as the default does); on loopback (localhost too), or with its own key, it serves. With
// cert.pem and key.pem beside its settings it serves HTTPS (a test authority made here with the openssl
// program); one of them alone, a key of another certificate, or a root.pem that is not certificates
// alone, stops the start naming the file.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>

#include "platform/base/processo.h"
#include "platform/web/http_client.h"
#include "shell/u_configuracao.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace orv {
namespace {

struct Saida {
  bool atendeu = false;  // it printed the address it listens on
  int codigo = -1;       // its exit code when it ended by itself
  std::string texto;     // what it wrote up to then (standard output and error)
};

// Runs `orvalune serve` on `config` until it listens (then runs `enquanto` with its port and stops it) or
// ends.
Saida Serve(const Configuracao& config, const std::function<void(unsigned short)>& enquanto = {}) {
  const char* programa = std::getenv("ORV_PROGRAM");
  if (!programa) throw std::runtime_error("ORV_PROGRAM não definido");
  config.Gravar();
  int canal[2];
  if (::pipe(canal) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&acoes, canal[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&acoes, canal[0]);
  std::vector<std::string> ambiente = {"ORVALUNE_CONFIG=" + config.arquivo.string()};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ORVALUNE_CONFIG=", 0) != 0) ambiente.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : ambiente) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string caminho = programa, comando = "serve";
  char* argv[] = {caminho.data(), comando.data(), nullptr};
  pid_t pid = 0;
  const int erro = posix_spawn(&pid, programa, &acoes, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  ::close(canal[1]);
  if (erro != 0) {
    ::close(canal[0]);
    throw std::runtime_error("não foi possível iniciar o programa");
  }
  Saida s;
  FILE* leitura = ::fdopen(canal[0], "r");
  char linha[512];
  while (std::fgets(linha, sizeof linha, leitura)) {
    s.texto += linha;
    if (std::smatch m; std::regex_search(s.texto, m, std::regex(R"(atendendo em [^\s]*:(\d+))"))) {
      s.atendeu = true;
      if (enquanto) enquanto(static_cast<unsigned short>(std::stoi(m[1])));
      ::kill(pid, SIGTERM);
      break;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fclose(leitura);
  if (!s.atendeu && WIFEXITED(status)) s.codigo = WEXITSTATUS(status);
  return s;
}

TEST(AtendeTest, TheDefaultLauncherKeyServesOnlyOnLoopback) {
  struct Caso {
    const char* endereco;
    const char* chave;  // nullptr: the default
    bool atende;
  };
  const Caso casos[] = {
      {"0.0.0.0:0", nullptr, false},
      {"[::]:0", nullptr, false},
      {"0.0.0.0:0", "QWERTYUI", true},
      {"0.0.0.0:0", "VANTARELVANTAREL", false},  // scrambles as the default does
      {"127.0.0.1:0", nullptr, true},
      {"127.0.0.2:0", nullptr, true},
      {"[::1]:0", nullptr, true},
      {"localhost:0", nullptr, true},  // served on 127.0.0.1
  };
  for (const auto& c : casos) {
    test::TempDir pasta{"orv-atende"};
    Configuracao config;
    config.arquivo = pasta.path() / "orvalune.ini";
    config.pasta = pasta.path();
    config.endereco = c.endereco;
    if (c.chave) config.chave_launcher = c.chave;
    Saida s = Serve(config);
    EXPECT_EQ(s.atendeu, c.atende) << c.endereco << ": " << s.texto;
    if (!c.atende) {
      EXPECT_NE(s.codigo, 0) << c.endereco;
      EXPECT_NE(s.texto.find(std::string("orvalune: defina [chaves] launcher (ainda a padrão, ou equivalente a ela) antes de atender em ") +
                             c.endereco + "."),
                std::string::npos)
          << s.texto;
    }
  }
}

// Runs the openssl program in `pasta`; fails the test when it fails.
void Openssl(const std::filesystem::path& pasta, std::vector<std::string> args) {
  args.insert(args.begin(), "openssl");
  OpcoesProcesso opcoes;
  opcoes.pasta = pasta;
  ResultadoProcesso r = ExecutaPrograma(args, opcoes);
  ASSERT_TRUE(r.iniciou && r.codigo == 0) << r.saida;
}

// A test authority (ca.pem) and, signed by it, a certificate for 127.0.0.1 (cert.pem, key.pem), with the
// authority as root.pem; outra-key.pem is a key of no certificate.
void Certificados(const std::filesystem::path& pasta) {
  Openssl(pasta, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca-key.pem", "-out", "ca.pem", "-days",
                  "2", "-subj", "/CN=Autoridade de Teste Orvalune", "-addext", "basicConstraints=critical,CA:TRUE",
                  "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  Openssl(pasta,
          {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.csr", "-subj", "/CN=127.0.0.1"});
  test::WriteFile(pasta / "ext.cnf",
                  "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n");
  Openssl(pasta, {"x509", "-req", "-in", "cert.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem", "-CAcreateserial", "-out",
                  "cert.pem", "-days", "2", "-extfile", "ext.cnf"});
  Openssl(pasta, {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "outra-key.pem"});
}

TEST(AtendeTest, TheTlsFilesBesideTheSettingsServeHttpsOrStopTheStart) {
  test::TempDir autoridade{"orv-atende-ca"};
  Certificados(autoridade.path());
  if (HasFatalFailure()) return;
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> arquivos;  // copied as: from, to
    const char* citado;                                         // the file the refusal names; nullptr serves
  };
  const Caso casos[] = {
      {"cert.pem sozinho", {{"cert.pem", "cert.pem"}}, "cert.pem"},
      {"key.pem sozinho", {{"key.pem", "key.pem"}}, "key.pem"},
      {"chave de outro certificado", {{"cert.pem", "cert.pem"}, {"outra-key.pem", "key.pem"}}, "key.pem"},
      {"raiz que é uma chave", {{"cert.pem", "cert.pem"}, {"key.pem", "key.pem"}, {"ca-key.pem", "root.pem"}}, "root.pem"},
      {"raiz que é texto", {{"cert.pem", "cert.pem"}, {"key.pem", "key.pem"}, {"ext.cnf", "root.pem"}}, "root.pem"},
      {"raiz com uma chave atrás",
       {{"cert.pem", "cert.pem"}, {"key.pem", "key.pem"}, {"ca-mais-chave.pem", "root.pem"}},
       "root.pem"},
      {"certificado, chave e raiz",
       {{"cert.pem", "cert.pem"}, {"key.pem", "key.pem"}, {"ca.pem", "root.pem"}},
       nullptr},
      // As an editor elsewhere may leave it.
      {"raiz com fins de linha CRLF", {{"cert.pem", "cert.pem"}, {"key.pem", "key.pem"}, {"ca-crlf.pem", "root.pem"}}, nullptr},
      {"raiz com linhas em branco ao fim",
       {{"cert.pem", "cert.pem"}, {"key.pem", "key.pem"}, {"ca-branca.pem", "root.pem"}},
       nullptr},
  };
  test::WriteFile(autoridade / "ca-mais-chave.pem", test::ReadFile(autoridade / "ca.pem") + test::ReadFile(autoridade / "outra-key.pem"));
  std::string crlf;
  for (char ch : test::ReadFile(autoridade / "ca.pem")) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  test::WriteFile(autoridade / "ca-crlf.pem", crlf);
  test::WriteFile(autoridade / "ca-branca.pem", test::ReadFile(autoridade / "ca.pem") + "\n\n");
  for (const auto& c : casos) {
    test::TempDir pasta{"orv-atende"};
    Configuracao config;
    config.arquivo = pasta.path() / "orvalune.ini";
    config.pasta = pasta.path();
    config.endereco = "127.0.0.1:0";
    for (const auto& [de, para] : c.arquivos) std::filesystem::copy_file(autoridade / de, pasta / para);
    long status = 0;
    std::string erro;
    Saida s = Serve(config, [&](unsigned short porta) {
      web::HttpRequest pedido;
      pedido.url = "https://127.0.0.1:" + std::to_string(porta) + "/status";
      pedido.ca_file = autoridade / "ca.pem";
      try {
        status = web::HttpGet(pedido).status;
      } catch (const std::exception& e) {
        erro = e.what();
      }
    });
    if (c.citado) {
      EXPECT_FALSE(s.atendeu) << c.nome;
      EXPECT_NE(s.codigo, 0) << c.nome;
      EXPECT_NE(s.texto.find((pasta / c.citado).string()), std::string::npos) << c.nome << ": " << s.texto;
    } else {
      ASSERT_TRUE(s.atendeu) << c.nome << ": " << s.texto;
      EXPECT_EQ(status, 200) << erro;
    }
  }
}

}  // namespace
}  // namespace orv
