// `orvalune serve` as a child process: off loopback it serves only with a launcher key of its own; on
// loopback, or with its own key, it serves.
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
      {"127.0.0.1:0", nullptr, true},
      {"127.0.0.2:0", nullptr, true},
      {"[::1]:0", nullptr, true},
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
      EXPECT_NE(s.texto.find(std::string("orvalune: defina [chaves] launcher (ainda a padrão) antes de atender em ") +
                             c.endereco + "."),
                std::string::npos)
          << s.texto;
    }
  }
}

}  // namespace
}  // namespace orv
