#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "app/registro.h"
#include "billing/u_dm_ovlu.h"
#include "platform/web/formats.h"
#include "platform/web/server.h"
#include "platform/web/settings.h"
#include "shell/u_configuracao.h"
#include "shell/u_sessao.h"

namespace orv::app {

int CmdServe(const Args&) {
  Configuracao config = Configuracao::Carregar(Configuracao::ArquivoPadrao());
  auto address = web::ParseListenAddress(config.endereco);
  web::ConfiguraServidor();

  web::ServerOptions options;
  options.host = address.host;
  options.port = address.port;
  options.cache_dir = config.pasta / "cache";
  options.max_message = web::ParseMaxMessage(config.mensagem_maxima);
  options.max_sessions = web::ParseMaxSessions(config.sessoes_maximas);
  options.reconnect_grace = web::ParseReconnectGrace(config.espera_reconexao);

  auto formularios = std::make_shared<TRegistroFormularios>();
  RegistraFormularios(*formularios);

  web::Server::BlockStopSignals();
  web::Server server(options, FabricaSessoes(config, formularios, CopiaChavesInstituicao));
  server.Start();
  // Not an address to open: a session starts only from the launcher's address.
  std::printf("orvalune: atendendo em %s:%u\n", address.host.c_str(), static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  server.WaitForSignal();
  return 0;
}

}  // namespace orv::app
