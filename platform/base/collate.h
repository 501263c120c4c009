// Text ordering for indexes, filters and searches on Portuguese text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// Dictionary order: letters compare without regard to case and accents first ("Álvaro" sits
// beside "Alvaro", not after "Zélia"), then byte by byte so that the order is total.
int CompareText(std::string_view a, std::string_view b);
// Order without regard to letter case (accents still count).
int CompareTextCaseInsensitive(std::string_view a, std::string_view b);
// The first eight letters of `text` as one number that orders as CompareText (or, when asked,
// CompareTextCaseInsensitive) does: a smaller number means a smaller text, equal numbers decide nothing.
// Sorting compares these first and the texts only on a tie.
uint64_t TextOrderPrefix(std::string_view text, bool case_insensitive);
// Equal but for letter case, ASCII and Latin-1 ("Ação" and "AÇÃO"): names of fields, tables, menus, keys.
bool SameText(std::string_view a, std::string_view b);
// Upper case of ASCII and Latin-1 letters ("ação" -> "AÇÃO").
std::string UpperCase(std::string_view text);
// SQL-style pattern: '%' any run, '_' one character.
bool MatchLike(std::string_view text, std::string_view pattern, bool case_insensitive);

}  // namespace orv
