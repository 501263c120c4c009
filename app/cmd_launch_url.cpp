#include <cstdio>
#include <string>

#include "app/commands.h"
#include "shell/u_admissao.h"
#include "shell/u_configuracao.h"
#include "shell/u_servidor.h"

namespace orv::app {

// Stands in for the suite's main module: prints the address that opens a session for a user.
int CmdLaunchUrl(const Args& args) {
  int codigo = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) {
      try {
        codigo = std::stoi(args[++i]);
      } catch (...) {
        std::fprintf(stderr, "código de usuário inválido: %s\n", args[i].c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "uso: orvalune launch-url [--user CODIGO]\n");
      return 2;
    }
  }
  Configuracao config = Configuracao::Carregar(Configuracao::ArquivoPadrao());
  const char* esquema = LeArquivosTls(config).Https() ? "https" : "http";
  std::printf("%s://%s/?user=%s\n", esquema, config.endereco.c_str(), ParametroUsuario(config, codigo).c_str());
  return 0;
}

}  // namespace orv::app
