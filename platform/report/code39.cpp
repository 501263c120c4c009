/*
 * Turns text into Code 39 bars. Code39Text filters the text to what the symbology can carry, and
 * Code39Bars frames the result with asterisks and looks up each character's pattern, moving a
 * running position across bars and spaces.
 */
#include "platform/report/code39.h"

#include <cctype>
#include <cstring>

namespace orv::report {
namespace {

// Position here is the index into kPatterns, so both must keep the same order.
const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Nine elements per character, bar first and alternating with spaces; '1' is a wide element.
const char* const kPatterns[] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100",
};
constexpr double kWide = 3.0;

int IndexOf(char c) {
  const char* p = std::strchr(kChars, c);
  // strchr also matches the terminator, so a NUL character needs the second test.
  return (p && *p) ? (int)(p - kChars) : -1;
}

}  // namespace

std::string Code39Text(std::string_view text) {
  std::string out;
  for (char c : text) {
    char u = (char)std::toupper((unsigned char)c);
    // An asterisk inside the text would read as the stop character.
    if (u != '*' && IndexOf(u) >= 0) out += u;
  }
  return out;
}

std::vector<Bar> Code39Bars(std::string_view text, double narrow, double& total_width) {
  std::string full = "*" + Code39Text(text) + "*";
  std::vector<Bar> bars;
  double x = 0;
  for (size_t k = 0; k < full.size(); ++k) {
    const char* pattern = kPatterns[IndexOf(full[k])];
    for (int e = 0; e < 9; ++e) {
      double w = narrow * (pattern[e] == '1' ? kWide : 1.0);
      if (e % 2 == 0) bars.push_back({x, w});
      x += w;
    }
    if (k + 1 < full.size()) x += narrow;
  }
  // For "A" and narrow 1, three characters of 15 (three wide, six narrow elements) plus two gaps
  // give 47.
  total_width = x;
  return bars;
}

}  // namespace orv::report
