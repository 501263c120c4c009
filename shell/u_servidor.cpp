#include "shell/u_servidor.h"

#include <cstdio>

#include "platform/web/formats.h"
#include "platform/web/server.h"
#include "platform/web/settings.h"

namespace orv {

int Atende(const Configuracao& config, web::AppFactory fabrica) {
  auto endereco = web::ParseListenAddress(config.endereco);
  web::ConfiguraServidor();

  web::ServerOptions options;
  options.host = endereco.host;
  options.port = endereco.port;
  options.cache_dir = config.pasta / "cache";
  options.max_message = web::ParseMaxMessage(config.mensagem_maxima);
  options.max_sessions = web::ParseMaxSessions(config.sessoes_maximas);
  options.reconnect_grace = web::ParseReconnectGrace(config.espera_reconexao);

  web::Server::BlockStopSignals();
  web::Server server(options, std::move(fabrica));
  server.Start();
  // Not an address to open: a session starts only from the launcher's address.
  std::printf("orvalune: atendendo em %s:%u\n", endereco.host.c_str(), static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  server.WaitForSignal();
  return 0;
}

}  // namespace orv
