#include "platform/base/collate.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/base/charset.h"

namespace orv {
namespace {

constexpr std::array<uint8_t, 128> MakeAsciiUpper() {
  std::array<uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) t[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}
constexpr auto kAsciiUpper = MakeAsciiUpper();

char32_t UpperCodePoint(char32_t c) {
  if (c < 128) return kAsciiUpper[c];
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  return c;
}

// Base letter of an accented Latin-1 capital, so that accents weigh nothing in the first pass.
char32_t BaseLetter(char32_t c) {
  c = UpperCodePoint(c);
  if (c < 0xC0 || c > 0xDD) return c == 0x178 ? U'Y' : c;
  static constexpr char kBase[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUY";
  return static_cast<char32_t>(kBase[c - 0xC0]);
}

template <typename Weight>
int CompareWeights(std::string_view a, std::string_view b, Weight weight) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    uint32_t wa, wb;
    if (ca < 0x80 && cb < 0x80) {
      wa = weight(ca);
      wb = weight(cb);
      ++i;
      ++j;
    } else {
      wa = weight(NextCodePoint(a, i));
      wb = weight(NextCodePoint(b, j));
    }
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

namespace {

// Equal texts, and the common start of two texts in plain ASCII, weigh the same in every order:
// the comparison may begin after them (at a character boundary, since ASCII bytes are whole characters).
// Returns false when the texts are equal.
bool SkipCommonStart(std::string_view& a, std::string_view& b) {
  if (a == b) return false;
  const size_t n = std::min(a.size(), b.size());
  size_t k = 0;
  while (k < n && a[k] == b[k] && static_cast<unsigned char>(a[k]) < 0x80) ++k;
  a.remove_prefix(k);
  b.remove_prefix(k);
  return true;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  if (!SkipCommonStart(a, b)) return 0;
  const int primary = CompareWeights(a, b, [](char32_t c) -> uint32_t { return BaseLetter(c); });
  if (primary != 0) return primary;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

int CompareTextCaseInsensitive(std::string_view a, std::string_view b) {
  if (!SkipCommonStart(a, b)) return 0;
  return CompareWeights(a, b, [](char32_t c) -> uint32_t { return UpperCodePoint(c); });
}

uint64_t TextOrderPrefix(std::string_view text, bool case_insensitive) {
  // One byte per letter, weight + 1, after the letters 0 (a shorter text sorts first); a weight that
  // does not fit a byte ends the prefix with 0xFF, which leaves the rest to the full comparison.
  uint64_t prefix = 0;
  size_t pos = 0;
  for (int shift = 56; shift >= 0; shift -= 8) {
    if (pos >= text.size()) break;
    const auto c = static_cast<unsigned char>(text[pos]);
    char32_t cp;
    if (c < 0x80) {
      cp = c;
      ++pos;
    } else {
      cp = NextCodePoint(text, pos);
    }
    const uint32_t weight = case_insensitive ? UpperCodePoint(cp) : BaseLetter(cp);
    if (weight >= 0xFE) return prefix | (uint64_t{0xFF} << shift);
    prefix |= uint64_t{weight + 1} << shift;
  }
  return prefix;
}

bool SameText(std::string_view a, std::string_view b) { return CompareTextCaseInsensitive(a, b) == 0; }

std::string UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(kAsciiUpper[c]));
      ++pos;
    } else {
      AppendUtf8(out, UpperCodePoint(NextCodePoint(text, pos)));
    }
  }
  return out;
}

namespace {

bool LikeFrom(std::u32string_view t, std::u32string_view p) {
  size_t ti = 0, pi = 0, star_p = std::u32string_view::npos, star_t = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == U'_' || p[pi] == t[ti])) {
      ++ti;
      ++pi;
    } else if (pi < p.size() && p[pi] == U'%') {
      star_p = pi++;
      star_t = ti;
    } else if (star_p != std::u32string_view::npos) {
      pi = star_p + 1;
      ti = ++star_t;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'%') ++pi;
  return pi == p.size();
}

std::u32string DecodeCollate(std::string_view s, bool upper) {
  std::u32string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = NextCodePoint(s, pos);
    out.push_back(upper ? UpperCodePoint(c) : c);
  }
  return out;
}

}  // namespace

bool MatchLike(std::string_view text, std::string_view pattern, bool case_insensitive) {
  return LikeFrom(DecodeCollate(text, case_insensitive), DecodeCollate(pattern, case_insensitive));
}

}  // namespace orv
