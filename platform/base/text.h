// Small text routines shared by the layers: blanks trimmed, ASCII letter case.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Blank as the business code trims: the space and every control character below it.
constexpr bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Without leading and trailing blanks.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// Trim without a copy: the result points into `text`.
std::string_view TrimView(std::string_view text);
// Empty or blanks only.
bool IsBlank(std::string_view text);

// ASCII letters in upper case; other bytes (accented letters in UTF-8) as they are.
std::string UpperAscii(std::string_view text);

// The digits 0-9 of `text` in their order, everything else left out ("12.345/0001-99" -> "12345000199").
std::string DigitsOnly(std::string_view text);

}  // namespace orv
