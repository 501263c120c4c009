// Text scrambler shared with the other modules of the suite: a binary form, its hexadecimal
// writing and a randomised form, all under a key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// UTF-8 to 16-bit code units. Three-byte encodings of surrogates are taken as the unit they
// name, so binary forms (which may hold unpaired surrogates) come back unchanged.
std::u16string ToUnits(std::string_view s);

// Texts are UTF-8; the scrambling works on their 16-bit code units, as the rest of the suite
// does, so its results stay readable by the other modules. A binary form may hold unpaired
// surrogates: they are kept as three-byte sequences so that every binary form unscrambles back.
class TEvCriptografa {
 public:
  TEvCriptografa() = default;
  explicit TEvCriptografa(std::string_view key) : key_(key) {}

  const std::string& Key() const { return key_; }
  // A different key clears the three texts.
  void SetKey(std::string_view key);

  // Setting one of the three texts to a new value recomputes the other two.
  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);
  const std::string& CriptoBin() const { return cripto_bin_; }
  void SetCriptoBin(std::string_view bin);
  const std::string& CriptoHex() const { return cripto_hex_; }
  void SetCriptoHex(std::string_view hex);

  // Whether `chave` gives every text the same binary and hexadecimal forms as this key: only the low byte
  // of each key character counts, and a key repeated scrambles as the key once does.
  bool MesmaMistura(std::string_view chave) const;

  // The binary and hexadecimal forms need a key: std::invalid_argument when it is empty.
  std::string TextToCriptoBin(std::string_view text) const;
  std::string CriptoBinToText(std::string_view bin) const;
  // Two upper-case digits per code unit, of its low byte only.
  std::string TextToCriptoHex(std::string_view text) const;
  // Never fails: a digit that is not hexadecimal counts as -1, an odd last digit is ignored.
  std::string CriptoHexToText(std::string_view hex) const;

  // A new random seed each call; empty when the text or the key is blank.
  std::string TextToCripto128(std::string_view text) const;
  std::string TextToCripto128(std::string_view text, uint8_t seed) const;
  // Empty when the text or the key is blank; data::EConvertError on a pair that is not hex.
  std::string Cripto128ToText(std::string_view cripto) const;

 private:
  std::string key_;
  std::string text_;
  std::string cripto_bin_;
  std::string cripto_hex_;
};

}  // namespace orv
