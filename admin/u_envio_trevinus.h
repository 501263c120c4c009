// The session's side of the document-flow service: its login with the user's own password, the report
// preview's send of a PDF and the user register's password change.
#pragma once

#include <string>

#include "admin/u_trevinus.h"
#include "shell/u_registro_formularios.h"

namespace orv {

// Logs the session in when it holds no access token yet: the user's login, the password USUARIOS keeps
// (deciphered with `[chaves] senha_usuarios`) and the system "ZAV". Raises "Não foi possível entrar no
// Trevinus com o usuário <login>." when there is no password or the service refuses it.
void GaranteLoginTrevinus(TTrevinusConfig& config);

// The register, its folder and the upload of the PDF, then the service's inbox in a new window; the first
// step refused or failed shows its message and stops.
void EnviaTrevinus(const std::string& arquivo);

// 16 upper-case hexadecimal digits from OpenSSL's random generator.
std::string ChaveOrigemTrevinus();

// The preview's send, for every session.
void RegistraTrevinus(TRegistroFormularios& registro);

// The user register's password change in the service (AlteracaoSenhaTrevinus): the stored password
// deciphered, sent for the user `id_trevinus` by the session logged in. Raises the cause when the
// service is not configured, the password cannot be deciphered or the session cannot sign in.
bool AlteraSenhaTrevinus(int64_t id_trevinus, const std::string& senha_gravada);

}  // namespace orv
