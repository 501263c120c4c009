// Conversion between the program's UTF-8 strings and the databases' and files' Windows-1252.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

class CharsetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws CharsetError naming the character when Windows-1252 cannot hold it, or on invalid UTF-8.
std::string Utf8ToWin1252(std::string_view utf8);
// The same into `out`, which holds at least utf8.size() bytes (never more are written); returns the bytes.
size_t Utf8ToWin1252(std::string_view utf8, char* out);
std::string Win1252ToUtf8(std::string_view bytes);
// ISO-8859-1 (TISS XML): code points above U+00FF are refused likewise.
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view bytes);

// Decodes one code point at `pos`, advancing it; U+FFFD on malformed input.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);
// Number of characters (code points), not bytes.
size_t Utf8Length(std::string_view utf8);
// First `count` characters.
std::string Utf8Left(std::string_view utf8, size_t count);
bool IsValidUtf8(std::string_view text);

}  // namespace orv
