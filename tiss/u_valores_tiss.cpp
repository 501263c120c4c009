/*
 * Turns amounts, dates, times and names into the text a TISS message carries. The functions keep
 * no state, and NomeTiss builds on TextoTiss, which walks the text by code point.
 */
#include "tiss/u_valores_tiss.h"

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv {

std::string ValorTiss(const std::optional<Decimal>& valor) {
  if (!valor) return "0.00";
  return valor->Rescale(2, Rounding::HalfAwayFromZero).ToString();
}

std::string TotalNomeTiss(const Decimal& total) {
  std::string t = total.Rescale(2, Rounding::HalfAwayFromZero).ToString();
  // Relies on the point that two decimals bring: with none, erase at npos would throw.
  t.erase(t.find('.'), 1);
  return t;
}

std::string DataTiss(const Date& data) { return data.FormatISO(); }

std::string HoraTiss(const Time& hora) { return hora.Format(); }

// Trimming comes last, so blanks exposed at the ends by dropped control characters go too.
std::string NomeTiss(std::string_view texto) { return Trim(TextoTiss(RemoveAcentosEspeciais(texto))); }

std::string TextoTiss(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  size_t pos = 0;
  while (pos < texto.size()) {
    const size_t inicio = pos;
    const char32_t cp = NextCodePoint(texto, pos);
    if (cp == '\r') {
      out.push_back('\n');
      if (pos < texto.size() && texto[pos] == '\n') ++pos;
    } else if (cp == '\n') {
      out.push_back('\n');
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
      // Code points are tested, not bytes: in UTF-8 the second byte of "É" is 0x89 and would count
      // as a control character. Tabs are dropped as well.
      continue;
    } else {
      out.append(texto.substr(inicio, pos - inicio));
    }
  }
  return out;
}

std::string SemAcentosTiss(std::string_view texto) {
  const size_t inicio = texto.find_first_not_of(' ');
  if (inicio == std::string_view::npos) return std::string(texto);
  const size_t fim = texto.find_last_not_of(' ') + 1;
  return std::string(texto.substr(0, inicio)) + RemoveAcentos(texto.substr(inicio, fim - inicio)) +
         std::string(texto.substr(fim));
}

bool EmAsciiTiss(std::string_view texto) {
  for (char c : texto)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace orv
