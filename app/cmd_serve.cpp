/*
 * Loads the settings, fills one shared table of forms, and hands Atende a session factory built
 * from both; its result is the command's exit code.
 */
#include <memory>

#include "app/commands.h"
#include "app/registro.h"
#include "billing/u_dm_ovlu.h"
#include "shell/u_configuracao.h"
#include "shell/u_servidor.h"
#include "shell/u_sessao.h"

namespace orv::app {

int CmdServe(const Args&) {
  Configuracao config = Configuracao::Carregar(Configuracao::ArquivoPadrao());
  auto formularios = std::make_shared<TRegistroFormularios>();
  RegistraFormularios(*formularios);
  return Atende(config, FabricaSessoes(config, formularios, CopiaChavesInstituicao));
}

}  // namespace orv::app
