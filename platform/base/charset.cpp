/*
 * Converts text between UTF-8 and the single-byte sets Windows-1252 and ISO-8859-1, and measures
 * or cuts UTF-8 by code points. NextCodePoint is the one decoder: it reports malformed input as
 * U+FFFD and still moves on, so loops over it end. Callers decide what that means: the conversions
 * to single bytes throw CharsetError, IsValidUtf8 answers false and Utf8Left counts it as one
 * character.
 */
#include "platform/base/charset.h"

#include <cstdio>
#include <cstring>

namespace orv {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; 0 where the byte is undefined.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string Describe(char32_t cp) {
  char buf[32];
  snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

// `pos` must lie inside `s`, as the first byte is read unchecked. On return it stands after what
// was consumed, at least one byte.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // The text ends before the sequence can be complete, so all that remains is consumed as one
  // error.
  if (pos + extra >= s.size()) {
    pos = s.size();
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char n = static_cast<unsigned char>(s[pos + i]);
    if ((n & 0xC0) != 0x80) {
      // Stops at the byte that does not fit, so the next call reads it as a possible start of its
      // own.
      pos += i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (n & 0x3F);
  }
  pos += extra + 1;
  return cp;
}

// The size of the code point picks one to four bytes: U+00E7 becomes C3 A7.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view s) {
  size_t p = 0;
  while (p < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[p]);
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t before = p;
    char32_t cp = NextCodePoint(s, p);
    // A genuine U+FFFD in the text is the three bytes EF BF BD. A failed decode that starts with
    // EF consumes two bytes at most, so the length tells the two apart.
    if (cp == 0xFFFD && !(p - before == 3 && static_cast<unsigned char>(s[before]) == 0xEF)) return false;
  }
  return true;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The cut falls between code points, never inside one: two characters of "ação" are the three
// bytes of "aç". A count beyond the end gives the whole text.
std::string Utf8Left(std::string_view s, size_t count) {
  size_t p = 0, n = 0;
  while (p < s.size() && n < count) {
    NextCodePoint(s, p);
    ++n;
  }
  return std::string(s.substr(0, p));
}

// `out` needs room for s.size() bytes, which is enough because no code point takes more bytes in
// WIN1252 than in UTF-8. No terminator is written; the result is the number of bytes.
size_t Utf8ToWin1252(std::string_view s, char* out) {
  char* w = out;
  size_t p = 0;
  while (p < s.size()) {
    // A run of ASCII goes across whole.
    size_t run = p;
    while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80) ++run;
    if (run > p) {
      std::memcpy(w, s.data() + p, run - p);
      w += run - p;
      p = run;
      continue;
    }
    size_t start = p;
    char32_t cp = NextCodePoint(s, p);
    if (cp == 0xFFFD && !(p - start == 3 && static_cast<unsigned char>(s[start]) == 0xEF))
      throw CharsetError("texto com UTF-8 inválido");
    // From A0 to FF the code point and the byte have the same value.
    if (cp >= 0xA0 && cp <= 0xFF) {
      *w++ = static_cast<char>(cp);
      continue;
    }
    bool found = false;
    // The position in the table gives the byte: U+20AC is entry 0 and becomes 0x80, U+2122 is
    // entry 25 and becomes 0x99.
    for (int i = 0; i < 32; ++i) {
      if (kHigh[i] == cp && cp != 0) {
        *w++ = static_cast<char>(0x80 + i);
        found = true;
        break;
      }
    }
    if (!found)
      throw CharsetError("o caractere " + Describe(cp) + " (\"" + std::string(s.substr(start, p - start)) +
                         "\") não pode ser gravado em WIN1252");
  }
  return static_cast<size_t>(w - out);
}

std::string Utf8ToWin1252(std::string_view s) {
  std::string out(s.size(), '\0');
  // Starts at the size of the input and shrinks to the bytes written.
  out.resize(Utf8ToWin1252(s, out.data()));
  return out;
}

std::string Win1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0xA0) {
      char32_t cp = kHigh[c - 0x80];
      // An undefined byte keeps its value as a code point, so 0x81 becomes U+0081 and the
      // conversion does not fail.
      AppendUtf8(out, cp ? cp : c);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string Utf8ToLatin1(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t p = 0;
  while (p < s.size()) {
    size_t start = p;
    char32_t cp = NextCodePoint(s, p);
    // Malformed input arrives as U+FFFD, above FF, so it throws here as well.
    if (cp > 0xFF)
      throw CharsetError("o caractere " + Describe(cp) + " (\"" + std::string(s.substr(start, p - start)) +
                         "\") não pode ser gravado em ISO-8859-1");
    out.push_back(static_cast<char>(cp));
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  // Each byte is its own code point in ISO-8859-1, so no table is needed and any input converts.
  for (unsigned char c : bytes) AppendUtf8(out, c);
  return out;
}

}  // namespace orv
