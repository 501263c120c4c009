/*
 * Spells an amount in Portuguese words by cutting its integer part into groups of three digits,
 * wording each group alone and then joining the groups with commas, "e" or "de". The amount is
 * first brought to whole cents, so the double overload only checks its range and passes a Decimal
 * on. The setters keep the text in step with the last value and currency names, while the
 * GetExtenso family stores nothing.
 */
#include "reporting/eextenso.h"

#include <cstdio>

namespace orv {
namespace {

const char* const kUnidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char* const kDezenas[] = {"", "dez", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};
const char* const kDezAUm[] = {"", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito",
                               "dezenove"};

// One group of three digits (0..999) with its singular and plural suffixes.
std::string Grupo(int v, const std::string& singular, const std::string& plural) {
  if (v == 0) return {};
  int h = v / 100, d = v / 10 % 10, u = v % 10;
  // 100 alone is "cem", but 115 takes "cento" and becomes "cento e quinze".
  std::string centena = v == 100 ? "cem" : kCentenas[h];
  std::string dezena, unidade;
  if (d == 1 && u != 0) {
    dezena = kDezAUm[u];
  } else {
    dezena = kDezenas[d];
    unidade = kUnidades[u];
  }
  std::string r = centena;
  if (!dezena.empty()) r = r.empty() ? dezena : r + " e " + dezena;
  if (!unidade.empty()) r = r.empty() ? unidade : r + " e " + unidade;
  return r + (v == 1 ? singular : plural);
}

// Helps choose the separator before a group: 234 asks for a comma, while 100, 200 or anything
// below 100 does not.
bool NaoCentena(int v) { return v >= 100 && v % 100 != 0; }

}  // namespace

TEvExtenso::TEvExtenso() : FCurrency{"real", "reais", "centavo", "centavos"} {}

void TEvExtenso::SetCurrency(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size() && i < FCurrency.size(); ++i) FCurrency[i] = lines[i];
  FText = GetExtenso(FValue);
}

void TEvExtenso::SetValue(double value) {
  if (value == FValue) return;
  FValue = value;
  FText = GetExtenso(FValue);
}

std::string TEvExtenso::GetExtenso(double AValue) const {
  return GetExtensoFmt(AValue, FCurrency[0], FCurrency[1], FCurrency[2], FCurrency[3]);
}

std::string TEvExtenso::GetExtensoFmt(double AValue, const std::string& AUnit, const std::string& AUnits,
                                      const std::string& AFrac, const std::string& AFracs) const {
  if (!(AValue == AValue)) return {};  // not a number
  // Four groups hold at most twelve digits; checking before the conversion also keeps infinities
  // out of Decimal.
  if (AValue >= 1e12 || AValue <= -1e12) return {};
  return GetExtensoFmt(Decimal::FromDouble(AValue, 2), AUnit, AUnits, AFrac, AFracs);
}

std::string TEvExtenso::GetExtensoFmt(const Decimal& AValue, const std::string& AUnit, const std::string& AUnits,
                                      const std::string& AFrac, const std::string& AFracs) const {
  // A negative amount is spelled as its absolute value: words carry no sign.
  Decimal valor = AValue.Abs().Rescale(2);
  static const Decimal kLimite = Decimal::FromInt(1000000000000);
  // Tested again after the rescale: an amount just below the limit can reach it at two decimals,
  // and Decimal callers come straight here.
  if (valor.IsZero() || valor >= kLimite) return {};
  int64_t centavos_total = valor.Unscaled();
  int64_t inteiro = centavos_total / 100;
  int c = (int)(centavos_total % 100);
  int b = (int)(inteiro / 1000000000 % 1000), m = (int)(inteiro / 1000000 % 1000), t = (int)(inteiro / 1000 % 1000),
      u = (int)(inteiro % 1000);

  std::string B = Grupo(b, " bilhão", " bilhões");
  std::string M = Grupo(m, " milhão", " milhões");
  std::string T = Grupo(t, " mil", " mil");
  std::string U = Grupo(u, "", "");
  std::string C = Grupo(c, " " + AFrac, " " + AFracs);

  std::string r = B;
  if (!r.empty() && !M.empty()) {
    if (NaoCentena(m)) r += ", ";
    else if (!T.empty() || !U.empty()) r += ", ";
    else r += " e ";
  }
  r += M;
  if (!r.empty()) {
    // "um milhão de reais": nothing stands between the millions and the currency. With 2000100
    // there is no thousands group, so no separator is added here and the units get theirs below:
    // "dois milhões e cem reais".
    if (T.empty() && U.empty()) r += " de";
    else if (t != 0 && u != 0) r += ", ";
    else if (!T.empty()) r += NaoCentena(t) ? ", " : " e ";
  }
  r += T;
  if (!r.empty() && !U.empty()) r += NaoCentena(u) ? ", " : " e ";
  r += U;
  // 1234,56 has by now become "um mil, duzentos e trinta e quatro" and takes "reais" and then "e
  // cinquenta e seis centavos"; 0,50 has no integer part and skips the unit name.
  if (inteiro >= 2) r += " " + AUnits;
  else if (inteiro >= 1) r += " " + AUnit;
  if (!r.empty() && !C.empty()) r += " e ";
  r += C;
  return r;
}

}  // namespace orv
