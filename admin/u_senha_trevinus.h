// The password change the user register sends to the document-flow service after a save. The
// service's client fills it in at start; while it is unset nothing is sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orv {

// Given the user's id in the service and the password as USUARIOS.SENHA stores it (scrambled): true
// when the service took it; false or an exception (its text the cause) when not. It deciphers the
// password itself and wipes the plain text after the call.
using AlteracaoSenhaTrevinus = std::function<bool(int64_t id_trevinus, const std::string& senha_gravada)>;

// For every session; called once at start (tests replace it with a stand-in).
void DefineAlteracaoSenhaTrevinus(AlteracaoSenhaTrevinus alteracao);
AlteracaoSenhaTrevinus AlteracaoSenha();

}  // namespace orv
