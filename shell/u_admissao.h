// Admission of a browser session from the launcher's user record in the URL parameter `user`.
#pragma once

#include <string>

#include "shell/u_configuracao.h"
#include "shell/u_dm_conexao.h"
#include "shell/u_main_module.h"

namespace orv {

inline constexpr const char* kTextoSemUsuario =
    "O módulo Orvalune só poderá ser executado pelo módulo principal! Sessão da Web encerrada...";
inline constexpr const char* kTextoUsuarioInvalido = "O módulo Orvalune só poderá ser executado pelo módulo principal.";

struct Admissao {
  bool admitida = false;
  std::string mensagem;  // the end text when not admitted
  std::string motivo;    // why, for the server's log (never a secret)
};

// Reads and checks the record, fills `mm` from it and returns whether the session may go on.
// Besides the record's own form, the record must carry CODIGO_CRIP unscrambling to its CODIGO, a SESSAO
// time (when readable) within [servidor] validade_registro_horas before and 5 minutes after the server's
// clock, name for each database (main, log, photo) its configured location or one listed for it, and a
// user (CODIGO > 0 with the same NOME) that UsuarioAdmissivel finds in the named main database. The
// user's name, role, professional and publication right are that row's, whatever the record says.
Admissao AdmiteSessao(const std::string& parametro_user, const Configuracao& config, TdmConexao& conexao, TuMM& mm);

// The USUARIOS row of `codigo` (CODIGO, NOME, NOMECOMPLETO, CD_MEDICO, CD_PERFIL, CD_PROF, DE_CARGO,
// PERMITE_PUBLICAR_REL) when it may open a session: a user, not a profile, and active (with a
// password, as the user register counts it); no row otherwise. Admission and the stand-in launcher
// both ask it.
data::TDataPacket UsuarioAdmissivel(const db::ConnectOptions& banco, int codigo);

// The record the suite's main module would pass for `codigo`, scrambled into the URL parameter.
// Throws std::runtime_error when UsuarioAdmissivel finds no such user.
std::string ParametroUsuario(const Configuracao& config, int codigo);

// "|" to "\", as the launcher writes the paths.
std::string CaminhoDoRegistro(std::string caminho);

}  // namespace orv
