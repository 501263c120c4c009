/*
 * Trims blanks and filters ASCII characters byte by byte, without a locale. The trimming functions
 * share two scans, one from each end, and differ only in which bounds they use.
 */
#include "platform/base/text.h"

#include <algorithm>

namespace orv {
namespace {

size_t FirstNonBlank(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlankChar(s[b])) ++b;
  return b;
}

size_t EndOfNonBlank(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlankChar(s[e - 1])) --e;
  return e;
}

}  // namespace

std::string_view TrimView(std::string_view s) {
  const size_t b = FirstNonBlank(s);
  // For blanks only the two scans cross: "  " gives b = 2 and end 0, and max makes the length 0
  // instead of a wrapped size_t.
  return s.substr(b, std::max(b, EndOfNonBlank(s)) - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }
std::string TrimLeft(std::string_view s) { return std::string(s.substr(FirstNonBlank(s))); }
std::string TrimRight(std::string_view s) { return std::string(s.substr(0, EndOfNonBlank(s))); }
// The scan reaches the end only if it met no other character; empty text qualifies at once.
bool IsBlank(std::string_view s) { return FirstNonBlank(s) == s.size(); }

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string DigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

}  // namespace orv
