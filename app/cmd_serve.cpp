#include <cstdio>
#include <memory>

#include "app/commands.h"
#include "platform/web/form.h"
#include "platform/web/server.h"
#include "platform/web/settings.h"

namespace orv::app {

int CmdServe(const Args&) {
  auto settings_path = web::SettingsPath();
  auto ini = web::IniFile::Load(settings_path);
  auto address = web::ParseListenAddress(ini.Get("servidor", "endereco", "127.0.0.1:8080"));

  web::ServerOptions options;
  options.host = address.host;
  options.port = address.port;

  // Sessions are admitted by the shell; until it is linked in, a new tab is ended at once.
  web::AppFactory factory = [](web::Session& session, const web::QueryParams&) -> std::unique_ptr<web::Form> {
    session.Terminate(web::kTextoSessaoEncerrada);
    return nullptr;
  };

  web::Server::BlockStopSignals();
  web::Server server(options, factory);
  server.Start();
  std::printf("orvalune: atendendo em http://%s:%u/\n", address.host.c_str(), static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  server.WaitForSignal();
  return 0;
}

}  // namespace orv::app
