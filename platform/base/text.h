// Small text routines shared by the layers: blanks trimmed, ASCII letter case.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Without leading and trailing blanks, tabs and line breaks.
std::string Trim(std::string_view text);
// ASCII letters in upper case; other bytes (accented letters in UTF-8) as they are.
std::string UpperAscii(std::string_view text);
// Equal but for the case of ASCII letters.
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace orv
