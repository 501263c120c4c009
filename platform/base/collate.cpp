#include "platform/base/collate.h"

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

int CompareText(std::string_view a, std::string_view b) {
  const int primary = CompareWeights(a, b, [](char32_t c) -> uint32_t { return BaseLetter(c); });
  if (primary != 0) return primary;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

int CompareTextCaseInsensitive(std::string_view a, std::string_view b) {
  return CompareWeights(a, b, [](char32_t c) -> uint32_t { return UpperCodePoint(c); });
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

std::u32string Decode(std::string_view s, bool upper) {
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
  return LikeFrom(Decode(text, case_insensitive), Decode(pattern, case_insensitive));
}

}  // namespace orv
