// What a browser session of the module holds: its main module, the launcher's record and the main
// data module, reached from the session's code through the accessors below.
#pragma once

#include <functional>
#include <memory>

#include "platform/web/session.h"
#include "shell/u_configuracao.h"
#include "shell/u_dm_conexao.h"
#include "shell/u_dm_principal.h"
#include "shell/u_main_module.h"
#include "shell/u_registro_formularios.h"

namespace orv {

// The institution's switches and the session's stock unit, as the main form reads them at session start for
// the modules above the shell.
struct ChavesInstituicao {
  bool vBloquearCompFechada = false;  // FLG_BLOQUEIO_COMPETENCIA = "S"
  bool vValidarLotacao = false;       // FLG_VALIDAR_LOTACAO = "S"
  bool vVerificarCnsBpi = false;      // FLG_CNS_BPI = "S"
  int Unidade_Estoque = 0;            // the institution's CD_UNIDADE_ESTOQUE, else the working unit
};
using AoLerChaves = std::function<void(const ChavesInstituicao&)>;

struct TSessaoOrvalune {
  Configuracao config;
  TuMM mm;
  TdmConexao conexao;
  std::unique_ptr<Tdm> dm;
  ChavesInstituicao chaves;
  AoLerChaves ao_ler_chaves;  // called each time the main form has read `chaves`

  void PublicaChaves() {
    if (ao_ler_chaves) ao_ler_chaves(chaves);
  }
  std::shared_ptr<const TRegistroFormularios> formularios;  // the same table for every session
};

// The current session's objects (on the session's worker only).
TSessaoOrvalune& SessaoAtual();
inline TuMM& UniMainModule() { return SessaoAtual().mm; }
inline Tdm& dm() { return *SessaoAtual().dm; }
inline TdmConexao& dmConexao() { return SessaoAtual().conexao; }
// The session user's code; 0 before the admission.
inline int UsuarioSessao() { return UniMainModule().CodigoUsuario; }

// Builds each new session: admits it from the `user` parameter, connects its data module and
// shows its main form, which opens the forms of `formularios`; a refused record ends the session
// with its text. `ao_ler_chaves` receives the institution's switches once the main form has read them.
web::AppFactory FabricaSessoes(const Configuracao& config, std::shared_ptr<const TRegistroFormularios> formularios,
                               AoLerChaves ao_ler_chaves = {});

}  // namespace orv
