// The forms values take in a TISS message: money, dates, times, digits and names, and the text rule
// every value set into a message passes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"

namespace orv {

// Two decimals, "." always, rounded half away from zero as the accounts' totals; null is "0.00".
std::string ValorTiss(const std::optional<Decimal>& valor);
// The 3.03.01 file name's total: the amount at two decimals without its point ("12345" for 123.45).
std::string TotalNomeTiss(const Decimal& total);
std::string DataTiss(const Date& data);    // "YYYY-MM-DD"
std::string HoraTiss(const Time& hora);    // "HH:MM:SS"
// A name or description: accents and special signs replaced, trimmed, then as TextoTiss.
std::string NomeTiss(std::string_view texto);
// CR LF and CR become LF; other control characters are dropped.
std::string TextoTiss(std::string_view texto);
// The accented letters made plain (RemoveAcentos), punctuation and the blanks around the text kept.
std::string SemAcentosTiss(std::string_view texto);
// Whether every character of `texto` is ASCII: such a text hashes alike in UTF-8 and ISO-8859-1.
bool EmAsciiTiss(std::string_view texto);

}  // namespace orv
