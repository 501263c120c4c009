// Running another program by its argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv {

struct OpcoesProcesso {
  std::filesystem::path pasta;         // working folder; empty keeps the current one
  std::optional<std::string> entrada;  // written to its standard input; nullopt gives /dev/null
  // Read standard output and error (one stream) to the end, then wait for the end. Without it the
  // output goes to /dev/null and the program is reaped in the background when it ends.
  bool esperar = true;
  // Standard error goes to /dev/null instead of into the output read.
  bool descartar_erros = false;
};

struct ResultadoProcesso {
  bool iniciou = false;  // the program could be started
  int codigo = -1;       // exit code when waited for; -1 when it ended by a signal or was not waited for
  std::string saida;     // the bytes it wrote, when waited for
  pid_t pid = -1;
};

// argv[0] is the program: a path, or a name looked up in PATH when it holds no "/".
ResultadoProcesso ExecutaPrograma(const std::vector<std::string>& argv, const OpcoesProcesso& opcoes = {});

}  // namespace orv
