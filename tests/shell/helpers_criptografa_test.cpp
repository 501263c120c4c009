#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/errors.h"
#include "shell/u_configuracao.h"
#include "shell/u_criptografa.h"

namespace orv {
namespace {

constexpr const char* kKey = "ABCDEFGH";

struct HexCase {
  const char* text;
  const char* hex;
};

TEST(TEvCriptografa, HexVectorsReadByTheSuite) {
  const HexCase cases[] = {
      {"abc", "202726"},
      {R"([{"CODIGO":"1"}])", "1E38657869776D060C040B1E10772C0A"},
      {"", ""},
  };
  TEvCriptografa c(kKey);
  for (const auto& k : cases) {
    EXPECT_EQ(c.TextToCriptoHex(k.text), k.hex) << k.text;
    EXPECT_EQ(c.CriptoHexToText(k.hex), k.text) << k.hex;
  }
}

TEST(TEvCriptografa, BinaryFormComesBackForAnyText) {
  const std::string texts[] = {
      "",
      "a",
      "ABCDEFGH",                           // a multiple of the key length
      "Ação, João e Inês; 12,50 R$",        // Latin-1 range
      "preço € 10 — “aspas”",               // code units above 255
      "😀 e 𝄞 juntos 😀😀",                 // surrogate pairs, two in a row
      std::string("nul\0no meio", 11),      // scrambles to anything, zero included
      std::string(1000, 'x'),
  };
  for (const char* key : {kKey, "#$%&", "k"}) {
    TEvCriptografa c(key);
    for (const auto& t : texts) {
      std::string bin = c.TextToCriptoBin(t);
      EXPECT_EQ(c.CriptoBinToText(bin), t) << key << " / " << t;
    }
  }
}

TEST(TEvCriptografa, BinaryFormMixesOnlyTheLowByteFromTheSecondKeyCharacter) {
  TEvCriptografa c(kKey);
  // "abc" reversed is "cba": 'c' ^ ('B' + 1), 'b' ^ ('C' + 2), 'a' ^ ('D' + 3).
  EXPECT_EQ(c.TextToCriptoBin("abc"), "\x20\x27\x26");
  // U+20AC keeps its high byte: 0xAC ^ ('B' + 1) = 0xEF, so U+20EF.
  EXPECT_EQ(c.TextToCriptoBin("€"), "\u20EF");
}

// Two keys are the same key to the binary and hex forms when every text scrambles alike under both
// (Ŗ, U+0156, has the low byte of 'V'); MesmaMistura says so without scrambling, checked here against the
// forms of texts of every length up to a few cycles.
TEST(TEvCriptografa, KeysThatScrambleAlikeAreTheSameKey) {
  struct Caso {
    const char* chave;
    bool mesma;
  };
  const Caso casos[] = {
      {"VANTAREL", true},          {"VANTARELVANTAREL", true},  {"VANTARELVANTARELVANTAREL", true},
      {"VANTARELVANTARE", false},  {"vantarel", false},         {"VANTAREL ", false},
      {"ŖANTAREL", true},          {"VANTARELX", false},
      {"", false},                 {"QWERTYUI", false},         {"ANTARELV", false},
      {"LVANTARE", false},         {"Vantarel", false},
  };
  const TEvCriptografa padrao(Configuracao{}.chave_launcher);
  for (const Caso& c : casos) {
    EXPECT_EQ(padrao.MesmaMistura(c.chave), c.mesma) << c.chave;
    if (!*c.chave) continue;
    const TEvCriptografa outra(c.chave);
    bool alike = true;
    std::string texto;
    for (int n = 0; n < 60; ++n, texto.push_back(static_cast<char>('a' + n % 26)))
      alike = alike && outra.TextToCriptoHex(texto) == padrao.TextToCriptoHex(texto);
    EXPECT_EQ(alike, c.mesma) << c.chave;
  }
  EXPECT_TRUE(TEvCriptografa("").MesmaMistura(""));
}

TEST(TEvCriptografa, HexFormHasTwoUpperCaseDigitsPerCodeUnit) {
  TEvCriptografa c(kKey);
  const struct {
    const char* text;
    size_t units;
  } cases[] = {{"abc", 3}, {"ação", 4}, {"€", 1}, {"😀", 2}, {"", 0}};
  for (const auto& k : cases) {
    std::string hex = c.TextToCriptoHex(k.text);
    EXPECT_EQ(hex.size(), 2 * k.units) << k.text;
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
  }
}

TEST(TEvCriptografa, HexDecodingQuirksKept) {
  TEvCriptografa c(kKey);
  const struct {
    const char* hex;
    std::string same_as_bin;  // the binary form the hex text is read as
  } cases[] = {
      {"202726", "\x20\x27\x26"},
      {"20272", "\x20\x27"},        // an odd last digit is ignored
      {"2a", "\x2A"},               // lower case is read
      {"G0", "\u00F0"},             // not a digit: -1, so 16 * -1 + 0 = -16, that is 240
      {"0G", "\u00FF"},             // 0 - 1 = -1, that is 255
      {"zz", "\u00EF"},             // -17, that is 239
  };
  for (const auto& k : cases) EXPECT_EQ(c.CriptoHexToText(k.hex), c.CriptoBinToText(k.same_as_bin)) << k.hex;
  // Code units above 255 lose their high byte through the hex form.
  EXPECT_EQ(c.CriptoHexToText(c.TextToCriptoHex("€")), "\u00AC");
  // Hex decoding gives units up to 255, which come out as their Latin-1 characters.
  EXPECT_EQ(c.CriptoHexToText(c.TextToCriptoHex("JOÃO")), "JOÃO");
}

TEST(TEvCriptografa, EmptyKeyIsRefusedByTheBinaryAndHexForms) {
  TEvCriptografa c;
  EXPECT_THROW(c.TextToCriptoBin("abc"), std::invalid_argument);
  EXPECT_THROW(c.CriptoBinToText("abc"), std::invalid_argument);
  EXPECT_THROW(c.TextToCriptoHex("abc"), std::invalid_argument);
  EXPECT_THROW(c.CriptoHexToText("202726"), std::invalid_argument);
  EXPECT_EQ(c.TextToCripto128("abc", 5), "");
  EXPECT_EQ(c.Cripto128ToText("0a2a"), "");
}

// The UTF-8 text of one Latin-1 code.
std::string Latin1(int code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

TEST(TEvCriptografa, RandomisedFormDecodesBackForEverySeed) {
  TEvCriptografa c(kKey);
  // Every Latin-1 letter, and each code 1 to 255 right after the seed ("ÿ" after 255 too).
  std::string letras;
  for (int code = 1; code < 256; ++code)
    if ((code < 0x80 && std::isalpha(code)) || code == 0xAA || code == 0xB5 || code == 0xBA ||
        (code >= 0xC0 && code != 0xD7 && code != 0xF7))
      letras += Latin1(code);
  std::vector<std::string> texts = {letras, R"([{"CODIGO":"1","NOME":"JOÃO DA SILVA"}])", "þ mais ~ e \x7f\x01"};
  for (int code = 1; code < 256; ++code) texts.push_back(Latin1(code) + "x");  // "x": a control code alone is blank
  for (const auto& t : texts) {
    for (int seed = 0; seed < 256; ++seed) {
      std::string r = c.TextToCripto128(t, static_cast<uint8_t>(seed));
      ASSERT_EQ(c.Cripto128ToText(r), t) << "seed " << seed << " text " << t;
    }
  }
}

TEST(TEvCriptografa, RandomisedFormCases) {
  TEvCriptografa c(kKey);
  // Seed 10 in lower case, then ((10 + 'a') mod 255) ^ 'A' = 0x2a.
  EXPECT_EQ(c.TextToCripto128("a", 10), "0a2a");
  EXPECT_EQ(c.Cripto128ToText("0a2a"), "a");
  EXPECT_EQ(c.Cripto128ToText("0A2A"), "a");
  const struct {
    std::string text;
    std::string decoded;
  } cases[] = {
      {"", ""},
      {"   ", ""},                         // blank texts give nothing
      {std::string("a\0", 2), "a\u00FF"},   // code 0 cannot be carried: it comes back as 255
      {"€", "\u00CC"},                      // codes above 255 come back modulo 255: 8364 gives 204
  };
  for (const auto& k : cases) EXPECT_EQ(c.Cripto128ToText(c.TextToCripto128(k.text, 77)), k.decoded) << k.text;
  // Code 255 right after the value 255 (here the seed): (255 + 255) mod 255 = 0, read back as 255.
  TEvCriptografa geral(Configuracao().chave_geral);
  EXPECT_EQ(geral.TextToCripto128("ÿ", 255), "ff23");
  EXPECT_EQ(geral.Cripto128ToText("ff23"), "ÿ");
  EXPECT_EQ(c.Cripto128ToText(c.TextToCripto128("ÿ", 254)), "ÿ");
  EXPECT_EQ(c.Cripto128ToText("   "), "");
  EXPECT_THROW(c.Cripto128ToText("0azz"), data::EConvertError);
  EXPECT_THROW(c.Cripto128ToText("x12a"), data::EConvertError);
}

TEST(TEvCriptografa, RandomisedFormDiffersBetweenCalls) {
  TEvCriptografa c(kKey);
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string r = c.TextToCripto128("mesmo texto");
    EXPECT_EQ(c.Cripto128ToText(r), "mesmo texto");
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST(TEvCriptografa, PropertiesFollowEachOther) {
  TEvCriptografa c(kKey);
  c.SetText("abc");
  EXPECT_EQ(c.CriptoBin(), "\x20\x27\x26");
  EXPECT_EQ(c.CriptoHex(), "202726");

  c.SetCriptoHex(R"(1E38657869776D060C040B1E10772C0A)");
  EXPECT_EQ(c.Text(), R"([{"CODIGO":"1"}])");
  EXPECT_EQ(c.CriptoBin(), c.TextToCriptoBin(c.Text()));

  c.SetCriptoBin("\x20\x27\x26");
  EXPECT_EQ(c.Text(), "abc");
  EXPECT_EQ(c.CriptoHex(), "202726");

  c.SetKey(kKey);  // the same key keeps the texts
  EXPECT_EQ(c.Text(), "abc");
  c.SetKey("#$%&");
  EXPECT_EQ(c.Text(), "");
  EXPECT_EQ(c.CriptoBin(), "");
  EXPECT_EQ(c.CriptoHex(), "");
}

}  // namespace
}  // namespace orv
