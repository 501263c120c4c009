// The phonetic key of a person's name, stored in CADSOCIAL.NOME_FONETICO and compared by prefix in
// the patient searches. Stored keys and search keys must agree, so every step is fixed as it is.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The key of `Nome`: capitals A to Z (and "%" where the name holds one), no blanks. With `Pesquisa`
// on, a final C, G, P, Q, S, W or Z adds nothing. Any failure gives the empty key.
std::string GeraFonetica(std::string_view Nome, bool Pesquisa);

}  // namespace orv
