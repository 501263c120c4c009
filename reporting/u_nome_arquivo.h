// The name of a generated report file in the session's cache folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/datetime.h"

namespace orv {

// From the output name: trimmed, "." and ":" removed, blanks as "_", accents removed, then "_" and
// the time as hhmmss.zzz ("Relação: Pacientes 1.2" at 14:03:09.045 gives
// "Relacao_Pacientes_12_140309.045"). Path separators become "_" so the file stays in its folder.
std::string Rel_NomeBaseArquivo(std::string_view ArquivoNome, const Time& Agora);

}  // namespace orv
