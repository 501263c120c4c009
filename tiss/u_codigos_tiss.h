// The TISS codes of what the accounts store as acronyms or letters: councils, states, access route and
// technique. Each answers nullopt for a value the version's table has no code for; the caller lists it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct TVersaoTiss;

// The council's code in `versao`: the acronym upper-cased and trimmed; CRAS and CRESS give the first
// code; one outside the table, the empty text too, gives "Outros Conselhos" ("10").
std::string RetornaConselho(std::string_view sigla, const TVersaoTiss& versao);

// The IBGE code of a state acronym (dm_UF); a blank acronym takes the state of the working unit's
// municipality (its first two digits). Nullopt for an unknown acronym or a blank one without municipality.
std::optional<std::string> RetornaUF(std::string_view sigla, std::string_view municipio_unidade);

// Access route as stored (U, M, D) or already coded (1 to 3): "1" to "3".
std::optional<std::string> ViaAcessoTiss(std::string_view via);
// Technique as stored (C, V) or already coded (1 to 3): "1" to "3".
std::optional<std::string> TecnicaTiss(std::string_view tecnica);

}  // namespace orv
