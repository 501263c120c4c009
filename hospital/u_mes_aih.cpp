/*
 * Validates MM/YYYY month texts and turns them into YYYYMM, which sorts chronologically.
 */
#include "hospital/u_mes_aih.h"

#include <cctype>

#include "platform/base/text.h"

namespace orv::aih {

bool MesValido(std::string_view texto) {
  std::string t = Trim(texto);
  if (t.size() != 7 || t[2] != '/') return false;
  for (size_t i : {0, 1, 3, 4, 5, 6})
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  int mes = (t[0] - '0') * 10 + (t[1] - '0');
  return mes >= 1 && mes <= 12;
}

std::string MesAnoMes(std::string_view texto) {
  std::string t = Trim(texto);
  // "03/2024" gives "2024" + "03" = "202403"; "13/2024" comes back unchanged.
  return MesValido(t) ? t.substr(3, 4) + t.substr(0, 2) : t;
}

}  // namespace orv::aih
