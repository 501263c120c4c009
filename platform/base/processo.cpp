/*
 * Starts a program with posix_spawnp after listing, as file actions, how its standard streams and
 * folder are to be set up. The parent then closes its copies of the child's ends, sends the input
 * if there is one, and either reads the output to its end and collects the exit code, or leaves
 * the reaping to a detached thread. A failure before or at the start returns a result with iniciou
 * false.
 */
#include "platform/base/processo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace orv {
namespace {

// Sole owner of one descriptor, closed on scope exit, so the early returns leak nothing. Copying
// is barred because two owners would close the same number twice.
class Descritor {
 public:
  Descritor() = default;
  explicit Descritor(int fd) : fd_(fd) {}
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor() { Fecha(); }
  int get() const { return fd_; }
  int& ref() { return fd_; }
  // May be called again: fd_ becomes -1 after the close, so the destructor then does nothing.
  void Fecha() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Pairs init with destroy, so the action list is released on each return path.
struct Acoes {
  posix_spawn_file_actions_t a;
  Acoes() { posix_spawn_file_actions_init(&a); }
  ~Acoes() { posix_spawn_file_actions_destroy(&a); }
};

}  // namespace

ResultadoProcesso ExecutaPrograma(const std::vector<std::string>& argv, const OpcoesProcesso& opcoes) {
  ResultadoProcesso r;
  if (argv.empty()) return r;
  Acoes acoes;
  // Every descriptor made here is close-on-exec, so a program started by another thread at the same
  // time never holds our pipe open.
  Descritor saida_leitura, saida_escrita, entrada_nossa, entrada_dele;
  if (opcoes.entrada) {
    // A socket rather than a pipe: a program that exits without reading makes the write fail
    // instead of raising SIGPIPE.
    int par[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) return r;
    entrada_nossa.ref() = par[0];
    entrada_dele.ref() = par[1];
    // File actions run in the child in the order added. The duplicate made by dup2 lacks the
    // close-on-exec flag, so it survives the exec while the original closes.
    posix_spawn_file_actions_adddup2(&acoes.a, entrada_dele.get(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&acoes.a, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (opcoes.esperar) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return r;
    saida_leitura.ref() = p[0];
    saida_escrita.ref() = p[1];
    posix_spawn_file_actions_adddup2(&acoes.a, saida_escrita.get(), STDOUT_FILENO);
    if (opcoes.descartar_erros) {
      posix_spawn_file_actions_addopen(&acoes.a, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&acoes.a, saida_escrita.get(), STDERR_FILENO);
    }
  } else {
    posix_spawn_file_actions_addopen(&acoes.a, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Must follow the open above: it copies the child's new standard output, already on /dev/null.
    posix_spawn_file_actions_adddup2(&acoes.a, STDOUT_FILENO, STDERR_FILENO);
  }
  const std::string pasta = opcoes.pasta.string();
  // Changes the folder in the child alone; this process stays where it is.
  if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes.a, pasta.c_str());

  std::vector<char*> args;
  // The pointers refer to the caller's strings, which outlive the spawn; the list must end with a
  // null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0], &acoes.a, nullptr, args.data(), environ) != 0) return r;
  r.iniciou = true;
  r.pid = pid;
  // While the parent held this write end, the read loop below would never see the end of the
  // output.
  saida_escrita.Fecha();
  // With the parent's copy closed, a send fails once the program has gone, instead of filling a
  // socket nobody reads.
  entrada_dele.Fecha();

  if (opcoes.entrada) {
    const std::string& texto = *opcoes.entrada;
    size_t escrito = 0;
    while (escrito < texto.size()) {
      // A send may take only part of the text, so the loop resumes at escrito. An interrupted call
      // is repeated; another error ends the sending without failing the run.
      ssize_t n = ::send(entrada_nossa.get(), texto.data() + escrito, texto.size() - escrito, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      escrito += static_cast<size_t>(n);
    }
    // Closing our end is what gives the program end of file on its input.
    entrada_nossa.Fecha();
  }

  if (!opcoes.esperar) {
    // An ended child stays a zombie until waited for. The pid is captured by value because this
    // function returns before the thread finishes.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return r;
  }
  char bloco[4096];
  for (;;) {
    ssize_t n = ::read(saida_leitura.get(), bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that every holder of the write end has closed it, including processes the program
    // itself started.
    if (n <= 0) break;
    r.saida.append(bloco, static_cast<size_t>(n));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit code, so codigo keeps its -1.
  if (WIFEXITED(status)) r.codigo = WEXITSTATUS(status);
  return r;
}

}  // namespace orv
