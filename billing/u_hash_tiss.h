// The hash a TISS message carries in its epilogue: the MD5 of the message content, as 32 lower-case
// hex characters.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The MD5 of `conteudo` (UTF-8) taken over its bytes in `codificacao`, "UTF-8" or "ISO-8859-1". Never
// empty: a character the encoding cannot hold, or a failed digest, raises std::runtime_error
// "Não foi possível calcular o hash da mensagem TISS: <causa>". Safe to call from several threads.
std::string HashMensagemTiss(std::string_view conteudo, std::string_view codificacao);

}  // namespace orv
