/*
 * Turns values into text and back: padded or accent-free strings, checked document numbers, ages
 * and durations, SQL literals and log texts. ValorSQL and ValorTexto do the widest work: both take
 * a Variant to a db::Value, read it through NumberOf, StampOf or TimeOf, and write it in the form
 * the column type asks for. ValorSQL throws when the value does not fit the type, while ValorTexto
 * falls back to PlainText. No function keeps state between calls, so they can be called in any
 * order.
 */
#include "shell/u_funcoes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "platform/data/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/base/charset.h"
#include "platform/db/value.h"
#include "platform/base/text.h"

namespace orv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Plain letter for U+00C0..U+00FF, 0 where the character is kept.
constexpr char kPlainLatin1[64] = {
    // C0 À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    'A', 'A', 'A', 'A', 'A', 'A', 0, 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
    // D0 Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    0, 'N', 'O', 'O', 'O', 'O', 'O', 0, 0, 'U', 'U', 'U', 'U', 'Y', 0, 0,
    // E0 à á â ã ä å æ ç è é ê ë ì í î ï
    'a', 'a', 'a', 'a', 'a', 'a', 0, 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
    // F0 ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    0, 'n', 'o', 'o', 'o', 'o', 'o', 0, 0, 'u', 'u', 'u', 'u', 'y', 0, 'y',
};

constexpr char32_t kEspeciais[] = {
    U'/', U'\u2022', U'\u201C', U'"', U'!', U'@', U'$', U'%', U'\u00A8', U'&',
    U'*', U'(', U')', U'-', U'+', U'=', U'[', U'{', U'}', U']',
    U'?', U':', U';', U'.', U',', U'<', U'>', U'\\', U'|', U'\u00AA',
    U'\u00BA', U'\u00B0', U'\u00A7', U'\u00AC', U'\u00A2', U'\u00A3', U'\u0192', U'\u2021', U'\u2030', U'\u201D',
};

// A letter of the table loses its accent, a listed special is dropped when remove_specials is on,
// and anything else is copied as it was. The text is walked by code point because an accented
// letter takes two bytes in UTF-8.
std::string ReplaceAccents(std::string_view text, bool remove_specials) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = NextCodePoint(text, pos);
    if (cp >= 0xC0 && cp <= 0xFF && kPlainLatin1[cp - 0xC0] != 0) {
      out.push_back(kPlainLatin1[cp - 0xC0]);
      continue;
    }
    if (remove_specials && std::find(std::begin(kEspeciais), std::end(kEspeciais), cp) != std::end(kEspeciais))
      continue;
    AppendUtf8(out, cp);
  }
  return out;
}

// Adds quotes without escaping, so it suits only text that holds no quote; the callers here pass
// formatted dates and times. Free text goes through QuotedSQL.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string QuotedSQL(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    // A quote inside an SQL literal is written twice: d'água becomes 'd''água'.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

using Kind = db::Value::Kind;

// A double through its shortest text, with as many decimals as 18 digits leave room for;
// nullopt for what no Decimal holds (infinities, NaN, 1e17 and beyond).
std::optional<Decimal> DecimalOfDouble(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e17) return std::nullopt;
  // Below 1e7 ten decimals are kept, and each further power of ten costs one: 12345678.5 gets
  // nine, 1e16 none.
  int scale = 10;
  double limit = 1e7;
  while (scale > 0 && std::fabs(v) >= limit) {
    --scale;
    limit *= 10;
  }
  return Decimal::FromDouble(v, scale);
}

std::string WithoutTrailingZeros(std::string text) {
  // Without a point the zeros count: 100 stays 100, while 12.500 becomes 12.5 and 3.00 becomes 3.
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string CommaDecimal(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// The value's own text, as the screens show it: decimals with a comma, dates "dd/mm/yyyy".
std::string PlainText(const db::Value& v) {
  switch (v.kind()) {
    case Kind::Null: return "";
    case Kind::Bool: return v.AsBool() ? "True" : "False";
    case Kind::Int: return std::to_string(v.AsInt());
    case Kind::Double: {
      if (auto d = DecimalOfDouble(v.AsDouble())) return CommaDecimal(WithoutTrailingZeros(d->ToString()));
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", v.AsDouble());
      return CommaDecimal(buf);
    }
    case Kind::Decimal: return CommaDecimal(WithoutTrailingZeros(v.AsDecimal().ToString()));
    case Kind::Text: return v.AsText();
    case Kind::Bytes: return v.AsBytes().data;
    case Kind::Date: return v.AsDate().FormatBR();
    case Kind::Time: return v.AsTime().Format();
    case Kind::Timestamp: {
      const DateTime t = v.AsTimestamp();
      // A timestamp at midnight shows as a date alone, just like a value that never had a time.
      return t.time.Ticks() == 0 ? t.date.FormatBR() : t.FormatBR();
    }
  }
  return "";
}

std::optional<Decimal> NumberOf(const db::Value& v) {
  switch (v.kind()) {
    case Kind::Int: return Decimal::FromInt(v.AsInt());
    case Kind::Double: return DecimalOfDouble(v.AsDouble());
    case Kind::Decimal: return v.AsDecimal();
    case Kind::Text: {
      std::string_view t = TrimView(v.AsText());
      // The order matters where both forms accept a text: the reading of Parse wins over that of
      // ParseBR.
      if (auto n = Decimal::Parse(t)) return n;
      return Decimal::ParseBR(t);
    }
    default: return std::nullopt;
  }
}

std::optional<DateTime> StampOf(const db::Value& v) {
  switch (v.kind()) {
    case Kind::Date: return DateTime{v.AsDate(), Time()};
    case Kind::Timestamp: return v.AsTimestamp();
    case Kind::Text: return DateTime::ParseBR(v.AsText());
    default: return std::nullopt;
  }
}

std::optional<Time> TimeOf(const db::Value& v) {
  switch (v.kind()) {
    case Kind::Time: return v.AsTime();
    case Kind::Timestamp: return v.AsTimestamp().time;
    case Kind::Text: return Time::Parse(v.AsText());
    default: return std::nullopt;
  }
}

std::string Fixed(const Decimal& n, int decimals, bool point) {
  // Halves move away from zero: with no decimals 2.5 gives 3 and -2.5 gives -3.
  std::string text = n.Rescale(decimals, Rounding::HalfAwayFromZero).ToString();
  return point ? text : CommaDecimal(text);
}

std::string SqlStamp(const DateTime& t) { return t.date.FormatSQL() + " " + t.time.Format(); }

// Does not return, so callers may dereference their optional right after the check that leads
// here.
[[noreturn]] void NotOfType(const db::Value& v, std::string_view tipo) {
  throw data::EConvertError("'" + PlainText(v) + "' não é um valor válido para o tipo " + std::string(tipo));
}

}  // namespace

// Tamanho counts characters, not UTF-8 bytes: abc filled with 0 up to 5 gives 00abc on the left
// and abc00 on the right. Caractere is added once per missing place, so more than one character in
// it makes the result longer than Tamanho.
std::string CompletaTexto(std::string_view Texto, std::string_view Caractere, int Tamanho, bool Esquerda) {
  std::string_view trimmed = TrimView(Texto);
  const int len = static_cast<int>(Utf8Length(trimmed));
  if (Tamanho < len) return Tamanho <= 0 ? std::string() : Utf8Left(Texto, static_cast<size_t>(Tamanho));
  std::string fill;
  for (int i = len; i < Tamanho; ++i) fill += Caractere;
  return Esquerda ? fill + std::string(trimmed) : std::string(trimmed) + fill;
}

// A longer text keeps its first characters: with Tamanho 3, 7 gives 007 and 12345 gives 123.
// Nothing is trimmed, so blanks count as characters.
std::string CompletaZeros(std::string_view Texto, int Tamanho) {
  if (Tamanho <= 0) return "";
  const int len = static_cast<int>(Utf8Length(Texto));
  std::string out(Tamanho > len ? static_cast<size_t>(Tamanho - len) : 0, '0');
  return out + Utf8Left(Texto, static_cast<size_t>(Tamanho));
}

// digitos is a minimum: 1234 in 3 digits stays 1234. The minus sign takes one of the places, so -5
// in 3 gives -05.
std::string ComZeros(int64_t n, int digitos) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", digitos, static_cast<long long>(n));
  return buf;
}

std::string RemoveAcentos(std::string_view Texto) { return ReplaceAccents(TrimView(Texto), false); }

std::string RemoveAcentosEspeciais(std::string_view Texto) { return ReplaceAccents(TrimView(Texto), true); }

std::string SomenteNumeros(std::string_view Texto) { return DigitsOnly(Texto); }

std::string RemoveQuebrasLinha(std::string_view Texto) {
  std::string out;
  for (char c : Texto) {
    if (c == '\r' || c == '\n') {
      // Trimming before the blank is added turns a run of breaks, CR LF included, into a single
      // blank.
      out = Trim(out) + " ";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Empty parts are kept, so that the parts after them hold their positions: a;;b split at the
// semicolon gives three parts, and an empty text gives one empty part.
std::vector<std::string> SeparaLista(std::string_view Texto, char Separador) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  while (true) {
    size_t fim = Texto.find(Separador, inicio);
    partes.push_back(Trim(Texto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio)));
    if (fim == std::string_view::npos) break;
    inicio = fim + 1;
  }
  return partes;
}

std::string PrimeiraPalavra(std::string_view Texto) { return std::string(Texto.substr(0, Texto.find(' '))); }

std::string ConcatenaSeparador(std::string_view Texto, std::string_view Novo) {
  if (IsBlank(Texto)) return std::string(Novo);
  return std::string(Texto) + " | " + std::string(Novo);
}

std::optional<int> TryStrToInt(std::string_view Texto) {
  std::string_view t = TrimView(Texto);
  // from_chars accepts a minus sign but no plus.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be consumed, so 12a is no number; a value beyond the range of int fails
  // through ec.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

int StrToInt(std::string_view Texto) {
  if (auto n = TryStrToInt(Texto)) return *n;
  throw data::EConvertError("'" + std::string(Texto) + "' não é um valor inteiro válido");
}

std::string ExtraiCampoCEP(int Tipo, std::string_view Resposta) {
  static constexpr std::string_view kChaves[] = {"CEP:", "|LOGRADOURO:", "|BAIRRO:", "|IBGE:"};
  if (Resposta == "erro:true" || Tipo < 1 || Tipo > 4) return "";
  // The answer is brought to unaccented capitals so that the keys match in either case. The field
  // comes back in that form too: |bairro:Centro gives CENTRO for Tipo 3.
  const std::string texto = UpperAscii(RemoveAcentos(Resposta));
  const std::string_view chave = kChaves[Tipo - 1];
  size_t p = texto.find(chave);
  if (p == std::string::npos) return "";
  p += chave.size();
  // The last field of an answer has no "|" after it: it runs to the end of the text.
  size_t fim = texto.find('|', p);
  return texto.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
}

// Weights run from 15 for the first digit down to 1 for the fifteenth, and the sum must be a
// multiple of 11. Fifteen zeros would pass that test with sum 0, so they are refused separately.
bool ValidaCNS(std::string_view Numero) {
  if (Numero.size() < 15) return false;
  int soma = 0;
  bool zeros = true;
  for (int i = 0; i < 15; ++i) {
    if (!IsDigit(Numero[i])) return false;
    int d = Numero[i] - '0';
    zeros = zeros && d == 0;
    soma += d * (15 - i);
  }
  return !zeros && soma % 11 == 0;
}

bool ValidaCPF(std::string_view Numero) {
  if (Numero.size() < 11) return false;
  int d[11];
  for (int i = 0; i < 11; ++i) {
    if (!IsDigit(Numero[i])) return false;
    d[i] = Numero[i] - '0';
  }
  if (std::all_of(d, d + 9, [&](int x) { return x == d[0]; })) return false;
  auto digito = [](int soma) {
    // Remainders 0 and 1 give 11 and 10, which are no single digit and count as 0.
    int r = 11 - soma % 11;
    return r >= 10 ? 0 : r;
  };
  int s1 = 0;
  for (int i = 0; i < 9; ++i) s1 += (10 - i) * d[i];
  // For 123456789 the first sum is 210, remainder 1, digit 0; the second is 255, remainder 2,
  // digit 9. So 12345678909 passes.
  const int r1 = digito(s1);
  int s2 = 2 * r1;
  for (int i = 0; i < 9; ++i) s2 += (11 - i) * d[i];
  const int r2 = digito(s2);
  return r1 == d[9] && r2 == d[10];
}

// A blank or short number, or one with a blank in the eleventh place, gives false; any other
// non-digit among the first eleven characters throws, so callers must be ready for both.
bool ValidaDigitoMod11(std::string_view Numero) {
  if (IsBlank(Numero) || Numero.size() < 11 || IsBlankChar(Numero[10])) return false;
  int d[11];
  for (int i = 0; i < 11; ++i) {
    if (!IsDigit(Numero[i]))
      throw data::EConvertError("'" + std::string(Numero.substr(i, 1)) + "' não é um valor inteiro válido");
    d[i] = Numero[i] - '0';
  }
  // From the 10th digit back to the 1st, weights 2 to 9 and then 2, 3 again.
  int soma = 0;
  for (int k = 0; k < 10; ++k) soma += d[9 - k] * (2 + k % 8);
  const int resto = soma % 11;
  // For 0000000001 the sum is 2 and the check digit 11 - 2 = 9; remainders 0 and 1 give 0.
  const int dv = resto > 1 ? 11 - resto : 0;
  return dv == d[10];
}

bool ValidaEmail(std::string_view Texto) {
  size_t arroba = Texto.find('@');
  if (arroba == std::string_view::npos || arroba < 1) return false;
  std::string_view resto = Texto.substr(arroba + 1);
  size_t ponto = resto.find('.');
  if (ponto == std::string_view::npos || ponto < 1) return false;
  return ponto + 1 < resto.size();
}

std::string DataSQL(const Date& Data) { return Quoted(Data.FormatSQL()); }

std::string DataSQLSemAspas(const Date& Data) { return Data.FormatSQL(); }

Date StrToDate(std::string_view Data) {
  auto d = Date::ParseBR(Data);
  if (!d) throw data::EConvertError("'" + std::string(Data) + "' não é uma data válida");
  return *d;
}

std::string DataSQLStr(std::string_view Data) { return DataSQL(StrToDate(Data)); }

std::string HoraSQL(const Time& Hora) { return Quoted(Hora.Format()); }

std::string HoraStr(const Time& Hora) { return Hora.Format(); }

// Compares the trimmed text with a fixed list, without parsing it; any other text, a malformed
// date included, counts as not empty.
bool DataVazia(std::string_view Data) {
  static constexpr std::string_view kVazias[] = {
      "",           "/  /",       "//",         "30.12.1899", "12.30.1899", "30/12/1899",
      "12/30/1899", "30121899",   "12301899",   "00/00/0000", "00.00.0000", "00000000",
  };
  std::string_view t = TrimView(Data);
  return std::find(std::begin(kVazias), std::end(kVazias), t) != std::end(kVazias);
}

int IdadeAnos(std::string_view DataReferencia, std::string_view DataNascimento) {
  auto ref = Date::ParseBR(DataReferencia);
  auto nasc = Date::ParseBR(DataNascimento);
  if (!ref || !nasc) return 0;
  int anos = ref->Year() - nasc->Year();
  // The last year counts only once the birthday has come: born on 20/05/2000, the age on
  // 19/05/2010 is 10 - 1 = 9.
  if (ref->Month() < nasc->Month() || (ref->Month() == nasc->Month() && ref->Day() < nasc->Day())) --anos;
  return anos;
}

std::string IdadeExtenso(std::string_view Data1, std::string_view Data2) {
  auto a = Date::ParseBR(Data1);
  auto b = Date::ParseBR(Data2);
  int64_t anos = 0, meses = 0, dias = 0;
  if (a && b) {
    // In ten-thousandths of a day, so that 365.25, 365.26 and 30.4375 stay exact. The days take off
    // 365.26-day years, as the rest of the suite does; where that goes below zero they count as 0.
    const int64_t span = std::abs(static_cast<int64_t>(b->Days()) - a->Days()) * 10000;
    anos = span / 3652500;
    // Twelve times 304375 is 3652500, so the months stay between 0 and 11. For 400 days: 1 year,
    // 13 - 12 = 1 month, and 4000000 - 3652600 - 304375 = 43025 leaves 4 days.
    meses = span / 304375 - 12 * anos;
    const int64_t resto = span - anos * 3652600 - meses * 304375;
    // After 1461 days, exactly 4 years here, the rest is -400 and the days stay 0.
    if (resto > 0) {
      // Whole days, halves to even.
      dias = resto / 10000;
      const int64_t r = resto % 10000;
      if (r > 5000 || (r == 5000 && dias % 2 != 0)) ++dias;
    }
  }
  return std::to_string(anos) + " A " + std::to_string(meses) + " M " + std::to_string(dias) + " D";
}

std::string DuracaoHoras(std::string_view Inicio, std::string_view Fim) {
  auto ini = Time::Parse(Inicio);
  auto fim = Time::Parse(Fim);
  if (!ini || !fim) return "00:00:00";
  const int s_ini = ini->Hour() * 3600 + ini->Minute() * 60 + ini->Second();
  const int s_fim = fim->Hour() * 3600 + fim->Minute() * 60 + fim->Second();
  const int total = s_fim >= s_ini ? s_fim - s_ini : 86399 - s_ini + s_fim;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
  return buf;
}

// Emptiness is settled first, then the type names are tried group by group, in either case. A
// value that does not convert to its type throws EConvertError; a type name in none of the groups
// gives an empty string.
std::string ValorSQL(std::string_view Tipo, const data::Variant& Variante, bool PontoDecimal, bool SubstituirQuebras,
                     bool ZeroSeVazio) {
  const db::Value Valor = data::ToDbValue(Variante, data::FieldType::String);
  const std::string tipo = UpperAscii(Tipo);
  auto is = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), tipo) != names.end();
  };
  const bool text_type = is({"VARYING", "BLOB", "TEXT"});
  const bool numeric = is({"LONG", "FLOAT", "DOUBLE", "FTMBCD", "BCD", "INT64"});
  // A blank text is no number or date: it counts as empty for every type but the text types.
  const bool empty = Valor.IsNull() || (!text_type && Valor.kind() == Kind::Text && IsBlank(Valor.AsText()));
  // ZeroSeVazio reaches only the numeric list above: SHORT, FLOAT2 to FLOAT4 and INT64-PK give
  // Null even with it on.
  if (empty) return numeric && ZeroSeVazio ? "0" : "Null";

  if (text_type) {
    std::string text = PlainText(Valor);
    if (tipo == "TEXT" && SubstituirQuebras) text = RemoveQuebrasLinha(text);
    return QuotedSQL(text);
  }
  if (numeric || tipo == "INT64-PK") {
    auto n = NumberOf(Valor);
    if (!n) NotOfType(Valor, tipo);
    // A whole number is written without decimals, any other with five: 2.5 becomes 2.50000, or
    // 2,50000 when PontoDecimal is off.
    const bool whole = *n == Decimal::FromInt(n->Truncated());
    return whole ? std::to_string(n->Truncated()) : Fixed(*n, 5, PontoDecimal);
  }
  if (is({"FLOAT2", "FLOAT3", "FLOAT4", "SHORT"})) {
    auto n = NumberOf(Valor);
    if (!n) NotOfType(Valor, tipo);
    // The last character of the type name is the number of decimals: FLOAT3 gives 3.
    const int decimals = tipo == "SHORT" ? 0 : tipo.back() - '0';
    return Fixed(*n, decimals, PontoDecimal);
  }
  if (tipo == "DATE") {
    auto t = StampOf(Valor);
    if (!t) NotOfType(Valor, tipo);
    return Quoted(t->date.FormatSQL());
  }
  if (tipo == "TIME") {
    auto t = TimeOf(Valor);
    if (!t) NotOfType(Valor, tipo);
    return Quoted(t->Format());
  }
  if (tipo == "TIMESTAMP") {
    auto t = StampOf(Valor);
    if (!t) NotOfType(Valor, tipo);
    return Quoted(SqlStamp(*t));
  }
  return "";
}

// A value that does not fit the column type is no error here: its case breaks out of the switch
// and the value's own text is returned at the end.
std::string ValorTexto(data::FieldType TipoCampo, const data::Variant& Variante) {
  using data::FieldType;
  const db::Value Valor = data::ToDbValue(Variante, data::FieldType::String);
  if (Valor.IsNull() || (Valor.kind() == Kind::Text && Valor.AsText().empty())) return "Em branco";
  switch (TipoCampo) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: return PlainText(Valor);
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
      if (auto n = NumberOf(Valor)) return Fixed(*n, 0, true);
      break;
    case FieldType::Boolean:
      if (Valor.kind() == Kind::Bool) return Valor.AsBool() ? "True" : "False";
      break;
    // Every exact numeric column is a decimal field here, whatever its precision, so none of
    // them is left out of the log.
    case FieldType::Float:
    case FieldType::Decimal:
      if (auto n = NumberOf(Valor)) return Fixed(*n, 2, true);
      break;
    case FieldType::Date:
      if (auto t = StampOf(Valor)) return t->date.FormatBR();
      break;
    case FieldType::Time:
      if (auto t = TimeOf(Valor)) return t->Format();
      break;
    case FieldType::DateTime:
      if (auto t = StampOf(Valor)) return t->FormatBR();
      break;
  }
  return PlainText(Valor);
}

std::string ValorTexto(const data::TField& Campo) { return ValorTexto(Campo.DataType, Campo.Value()); }

// Looks for WHERE in the text built so far, in either case, so that the first condition gets WHERE
// and the later ones AND.
std::string ClausulaFiltro(std::string_view Texto) {
  return UpperAscii(Texto).find("WHERE") != std::string::npos ? " AND " : " WHERE ";
}

std::string AvisoCorteCadastro(const std::string& dono, const std::string& campo, size_t largura,
                               const std::string& valor, const std::string& gravado, const std::string& cadastro) {
  return dono + ": o campo " + campo + " aceita " + std::to_string(largura) + " caracteres; \"" + valor +
         "\" foi gravado como \"" + gravado + "\". Corrija o cadastro " + cadastro + ".";
}

}  // namespace orv
