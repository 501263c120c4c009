// What a browser session of the module holds: its main module, the launcher's record and the main
// data module, reached from the session's code through the accessors below.
#pragma once

#include <memory>

#include "model/u_dm_ovlu.h"
#include "platform/web/session.h"
#include "shell/u_configuracao.h"
#include "shell/u_dm_conexao.h"
#include "shell/u_dm_principal.h"
#include "shell/u_main_module.h"
#include "shell/u_registro_formularios.h"

namespace orv {

struct TSessaoOrvalune {
  Configuracao config;
  TuMM mm;
  TdmConexao conexao;
  std::unique_ptr<Tdm> dm;
  TdmOvlu dmOvlu;
  std::shared_ptr<const TRegistroFormularios> formularios;  // the same table for every session
};

// The current session's objects (on the session's worker only).
TSessaoOrvalune& SessaoAtual();
inline TuMM& UniMainModule() { return SessaoAtual().mm; }
inline Tdm& dm() { return *SessaoAtual().dm; }
inline TdmConexao& dmConexao() { return SessaoAtual().conexao; }
inline TdmOvlu& dmOvlu() { return SessaoAtual().dmOvlu; }

// Builds each new session: admits it from the `user` parameter, connects its data module and
// shows its main form, which opens the forms of `formularios`; a refused record ends the session
// with its text.
web::AppFactory FabricaSessoes(const Configuracao& config, std::shared_ptr<const TRegistroFormularios> formularios);

}  // namespace orv
