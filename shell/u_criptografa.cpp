/*
 * Scrambles and unscrambles text under a key, working on UTF-16 code units while its interface
 * takes and returns UTF-8. The binary form is the reversed text XORed with a mask made of key and
 * position, and the hexadecimal form writes the low byte of each resulting unit. The randomised
 * form is separate: it chains each character to the previous output, starting from a seed. ToUnits
 * and FromUnits stand at the edges of the work and must stay exact inverses for the units the
 * scrambling produces.
 */
#include "shell/u_criptografa.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <stdexcept>

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"

namespace orv {

// Malformed input does not fail: a byte that starts no valid sequence becomes U+FFFD and decoding
// resumes at the next byte.
std::u16string ToUnits(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  // Checks the bounds before the byte, so a sequence cut off at the end of the text is not read
  // past it.
  auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<uint8_t>(s[i + k]) & 0xC0) == 0x80; };
  while (i < s.size()) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b < 0xE0 && cont(1)) {
      // For "é" (C3 A9): 3 * 64 + 41 = 233, U+00E9.
      cp = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
      cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
      // Overlong forms such as E0 80 80 are replaced. Surrogates are deliberately let through
      // here, as the binary form depends on them.
      if (cp < 0x800) cp = 0xFFFD;
      len = 3;
    } else if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
      cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
      len = 4;
    }
    i += len;
    // Split into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

namespace {

std::string FromUnits(std::u16string_view u) {
  std::string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    char16_t c = u[i];
    // Only a high unit followed by a low one is joined; a lone surrogate is encoded by itself, and
    // ToUnits gives back the same units in both cases.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(u[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

// XorWithKey divides by the key's length, so an empty key has to be stopped before it.
void RequireKey(const std::u16string& key) {
  if (key.empty()) throw std::invalid_argument("A chave de criptografia está vazia.");
}

// Position n (1-based) of the reversed text is mixed with key character (n mod L) + 1.
void XorWithKey(std::u16string& units, const std::u16string& key) {
  const size_t len = key.size();
  for (size_t n = 1; n <= units.size(); ++n) {
    // With key "AB", position 1 uses "B": 66 + 1 = 67. The mask stays below 256, so a unit's high
    // byte never changes, and applying the same mask again undoes it.
    unsigned mask = (key[n % len] + n) % 256;
    units[n - 1] = static_cast<char16_t>(units[n - 1] ^ mask);
  }
}

int HexValue(char c) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  size_t p = kDigits.find(up);
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

// Takes one digit as well as two, so "7" is 7.
unsigned ParseHexStrict(std::string_view pair) {
  unsigned v = 0;
  for (char c : pair) {
    int d = HexValue(c);
    if (d < 0) throw data::EConvertError("'" + std::string(pair) + "' não é um valor hexadecimal válido");
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

void AppendHexLower(std::string& out, unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02x", v);
  out += buf;
}

}  // namespace

void TEvCriptografa::SetKey(std::string_view key) {
  if (key == key_) return;
  key_ = key;
  text_.clear();
  cripto_bin_.clear();
  cripto_hex_.clear();
}

void TEvCriptografa::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  cripto_bin_ = TextToCriptoBin(text_);
  cripto_hex_ = TextToCriptoHex(text_);
}

void TEvCriptografa::SetCriptoBin(std::string_view bin) {
  if (bin == cripto_bin_) return;
  cripto_bin_ = bin;
  text_ = CriptoBinToText(cripto_bin_);
  cripto_hex_ = TextToCriptoHex(text_);
}

// The digits are kept as given, lower case included, while the binary form is rebuilt from the
// recovered text.
void TEvCriptografa::SetCriptoHex(std::string_view hex) {
  if (hex == cripto_hex_) return;
  cripto_hex_ = hex;
  text_ = CriptoHexToText(cripto_hex_);
  cripto_bin_ = TextToCriptoBin(text_);
}

bool TEvCriptografa::MesmaMistura(std::string_view chave) const {
  const std::u16string a = ToUnits(key_), b = ToUnits(chave);
  // Two empty keys agree, an empty and a non-empty one do not; past this point the cycle cannot be
  // zero.
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  // Position n mixes with character n mod L: the two agree everywhere when they agree over one common cycle.
  const size_t ciclo = std::lcm(a.size(), b.size());
  // "AB" and "ABA" have a cycle of 6 and first differ at n = 3, "B" against "A".
  for (size_t n = 0; n < ciclo; ++n)
    if ((a[n % a.size()] & 0xFF) != (b[n % b.size()] & 0xFF)) return false;
  return true;
}

std::string TEvCriptografa::TextToCriptoBin(std::string_view text) const {
  const std::u16string key = ToUnits(key_);
  RequireKey(key);
  std::u16string units = ToUnits(text);
  // Reversal is by unit, so a surrogate pair ends up low before high; this is one way the binary
  // form gets unpaired surrogates. "AB" under key "K" becomes "BA", then 66 ^ 76 and 65 ^ 77, in
  // hexadecimal "0E0C".
  std::reverse(units.begin(), units.end());
  XorWithKey(units, key);
  return FromUnits(units);
}

std::string TEvCriptografa::CriptoBinToText(std::string_view bin) const {
  const std::u16string key = ToUnits(key_);
  RequireKey(key);
  std::u16string units = ToUnits(bin);
  // The masks belong to positions in the reversed text, so they must come off before the order is
  // restored.
  XorWithKey(units, key);
  std::reverse(units.begin(), units.end());
  return FromUnits(units);
}

std::string TEvCriptografa::TextToCriptoHex(std::string_view text) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Taken back to units so that each gives two digits, whatever its UTF-8 length. The high byte is
  // lost: "€" (0x20AC) returns from this form as 0xAC.
  const std::u16string bin = ToUnits(TextToCriptoBin(text));
  std::string out;
  out.reserve(bin.size() * 2);
  for (char16_t c : bin) {
    out.push_back(kDigits[(c >> 4) & 0xF]);
    out.push_back(kDigits[c & 0xF]);
  }
  return out;
}

std::string TEvCriptografa::CriptoHexToText(std::string_view hex) const {
  std::u16string bin;
  bin.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    // The suite reads a digit's 1-based position minus one, so a foreign character counts as -1.
    int v = 16 * HexValue(hex[i]) + HexValue(hex[i + 1]);
    // Folds negative values into a byte: "G0" is 16 * -1 + 0 = -16, which becomes 240.
    bin.push_back(static_cast<char16_t>(((v % 256) + 256) % 256));
  }
  return CriptoBinToText(FromUnits(bin));
}

std::string TEvCriptografa::TextToCripto128(std::string_view text) const {
  std::random_device rd;
  // Drawn as int because the standard distribution does not accept 8-bit types.
  return TextToCripto128(text, static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(rd)));
}

std::string TEvCriptografa::TextToCripto128(std::string_view text, uint8_t seed) const {
  if (IsBlank(text) || IsBlank(key_)) return "";
  const std::u16string key = ToUnits(key_);
  unsigned s = seed;
  std::string out;
  // The seed leads the output, since Cripto128ToText needs it as its starting state.
  AppendHexLower(out, s);
  size_t i = 0;
  for (char16_t c : ToUnits(text)) {
    // With seed 200, key "K" and text "A": (200 + 65) mod 255 = 10, and 10 ^ 75 = 65, giving
    // "c841". Unlike the binary form, the key is used from its first character.
    s = ((s + c) % 255) ^ key[i];
    i = (i + 1) % key.size();
    AppendHexLower(out, s);
  }
  return out;
}

std::string TEvCriptografa::Cripto128ToText(std::string_view cripto) const {
  if (IsBlank(cripto) || IsBlank(key_)) return "";
  const std::u16string key = ToUnits(key_);
  int s = static_cast<int>(ParseHexStrict(cripto.substr(0, 2)));
  std::u16string units;
  size_t k = 0;
  // An odd last digit is read as a value of its own, not ignored as in CriptoHexToText.
  for (size_t i = 2; i < cripto.size(); i += 2) {
    int b = static_cast<int>(ParseHexStrict(cripto.substr(i, 2)));
    int c = b ^ key[k];
    k = (k + 1) % key.size();
    // Undoes the sum modulo 255. For "c841", 65 ^ 75 = 10 is below the state 200, so 10 - 200 +
    // 255 = 65, "A". Equal values must give 255, not 0, hence the strict comparison.
    int code = s < c ? c - s : c - s + 255;
    // The form carries codes 1 to 255: 0 is 255 after a state of 255 ((255 + 255) mod 255).
    units.push_back(static_cast<char16_t>(code == 0 ? 255 : code));
    // The next state is the pair as read, before the key is removed, just as the writer carries on
    // from its mixed value.
    s = b;
  }
  return FromUnits(units);
}

}  // namespace orv
