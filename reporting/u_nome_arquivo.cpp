/*
 * Builds a cache file name from a report's output name and the time of day.
 */
#include "reporting/u_nome_arquivo.h"

#include <cstdio>

#include "shell/u_funcoes.h"
#include "platform/base/text.h"

namespace orv {
std::string Rel_NomeBaseArquivo(std::string_view ArquivoNome, const Time& Agora) {
  std::string nome = Trim(ArquivoNome);
  std::string limpo;
  for (char c : nome)
    if (c != '.' && c != ':') limpo += c;
  // Dropping dots and colons can bare a blank at either end, which would otherwise become "_": ".
  // Nome" gives "Nome".
  limpo = Trim(limpo);
  for (char& c : limpo)
    if (c == ' ' || c == '/' || c == '\\') c = '_';
  limpo = Trim(RemoveAcentos(limpo));
  char hora[16];
  std::snprintf(hora, sizeof hora, "%02d%02d%02d.%03d", Agora.Hour(), Agora.Minute(), Agora.Second(),
                Agora.Millisecond());
  return limpo + "_" + hora;
}

}  // namespace orv
