/*
 * Checks the base text helpers: trimming, comparison without regard to case, digit extraction,
 * wiping, Portuguese ordering and Base64. The ordering tests build on one another: first single
 * comparisons, then pairs checked in both directions, and last the numeric prefix, which must
 * agree with the full comparison wherever it decides.
 */
#include <gtest/gtest.h>

#include "platform/base/base64.h"
#include "platform/base/collate.h"
#include "platform/base/secret.h"
#include "platform/base/text.h"

namespace orv {
namespace {

TEST(Text, TrimsBlanksAndControlCharacters) {
  // The literals after \x1f are split because a hexadecimal escape runs on as long as it can and
  // would take the a of ana as a digit.
  const struct {
    const char* text;
    const char* trimmed;
    const char* left;
    const char* right;
  } cases[] = {
      {"  ana  ", "ana", "ana  ", "  ana"},
      {"\t\r\nana paula\r\n", "ana paula", "ana paula\r\n", "\t\r\nana paula"},
      {"\x01\x1f" "ana\v\f", "ana", "ana\v\f", "\x01\x1f" "ana"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {" ação ", "ação", "ação ", " ação"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(TrimView(c.text), c.trimmed) << c.text;
    EXPECT_EQ(TrimLeft(c.text), c.left) << c.text;
    EXPECT_EQ(TrimRight(c.text), c.right) << c.text;
    EXPECT_EQ(IsBlank(c.text), std::string(c.trimmed).empty()) << c.text;
  }
  // The length is given because a view made from the literal alone would stop at the NUL.
  EXPECT_EQ(Trim(std::string_view("ab\0", 3)), "ab") << "CHAR padding with NULs";
}

// Case is folded for accented letters too, but accents and trailing blanks still count. UpperAscii
// is narrower and leaves ç and ã as they are.
TEST(Text, SameTextIgnoresLetterCaseOnly) {
  EXPECT_TRUE(SameText("cd_Medico", "CD_MEDICO"));
  EXPECT_TRUE(SameText("Ação", "AÇÃO"));
  EXPECT_FALSE(SameText("acao", "ação"));
  EXPECT_FALSE(SameText("NOME", "NOME "));
  EXPECT_EQ(UpperAscii("ação ok"), "AçãO OK");
}

// Document numbers as typed (CNES, CGC, CPF, phone) keep their digits only.
TEST(Text, DigitsOnlyKeepsTheDigitsInOrder) {
  const struct {
    const char* text;
    const char* digits;
  } cases[] = {
      {"", ""}, {"2077485", "2077485"}, {"12.345.678/0002-90", "12345678000290"},
      {"(11) 98765-4321", "11987654321"}, {" 0 1 ", "01"}, {"sem número", ""}, {"Nº 42º", "42"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigitsOnly(c.text), c.digits) << c.text;
}

TEST(Text, WipeSecretLeavesTheTextEmpty) {
  // The loop variable is a copy because WipeSecret changes its argument. The sizes cover an empty
  // text, a short one and one long enough to need memory of its own.
  for (std::string segredo : {std::string(), std::string("s3nh@"), std::string(4096, 'x')}) {
    WipeSecret(segredo);
    EXPECT_TRUE(segredo.empty());
  }
}

TEST(Collation, OrdersPortugueseTextLikeADictionary) {
  EXPECT_LT(CompareText("Álvaro", "Bruno"), 0);
  // An accent outweighs case when the base letters are the same; on its own, upper case sorts
  // before lower, as the JOÃO row below shows.
  EXPECT_LT(CompareText("alvaro", "Álvaro"), 0);
  EXPECT_GT(CompareText("Zélia", "Álvaro"), 0);
  EXPECT_LT(CompareText("Ana", "ana paula"), 0);
  EXPECT_EQ(CompareTextCaseInsensitive("AÇÃO", "ação"), 0);
  EXPECT_NE(CompareTextCaseInsensitive("acao", "ação"), 0);
  EXPECT_EQ(UpperCase("ação é"), "AÇÃO É");
  EXPECT_TRUE(MatchLike("Maria da Silva", "%da%", false));
  // Each underscore needs exactly one character, so this pattern wants six and Maria has five. In
  // jo_o it matches Ã whole, though that takes two bytes in UTF-8.
  EXPECT_FALSE(MatchLike("Maria", "M_ria_", false));
  EXPECT_TRUE(MatchLike("JOÃO", "jo_o", true));
}

TEST(Collation, TextsWithACommonStartOrderByWhatFollows) {
  struct Case {
    const char* a;
    const char* b;
    int text;         // sign of CompareText
    int insensitive;  // sign of CompareTextCaseInsensitive
  };
  // The two comparisons can disagree: CompareText puts É with E and so before F, but the one
  // without regard to case puts É after F. A list sorted with one must not be searched with the
  // other.
  const Case cases[] = {
      {"Ana Silva", "Ana Silva", 0, 0},
      {"Ana Silva", "Ana silva", -1, 0},
      {"Ana Élida", "Ana Elida", 1, 1},
      {"Ana Élida", "Ana Fábio", -1, 1},  // without regard to case accents still count
      {"Ana Ëlida", "Ana Élida", 1, 1},
      {"Ana", "Anabela", -1, -1},
      {"João Souza", "João Souza", 0, 0},
      {"João Souza", "João Silva", 1, 1},
      {"JOÃO", "joão", -1, 0},
      {"", "a", -1, -1},
  };
  // Only the sign of a comparison has meaning, so it is reduced to -1, 0 or 1 before it is
  // compared.
  auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sign(CompareText(c.a, c.b)), c.text);
    // Swapping the arguments must flip the sign; a sort relies on that.
    EXPECT_EQ(sign(CompareText(c.b, c.a)), -c.text);
    EXPECT_EQ(sign(CompareTextCaseInsensitive(c.a, c.b)), c.insensitive);
    EXPECT_EQ(sign(CompareTextCaseInsensitive(c.b, c.a)), -c.insensitive);
  }
}

// The prefix lets a sort compare two integers first. Different prefixes must give the same order
// as the full comparison; equal ones prove nothing and call for the full comparison, as 12345678
// and 123456789 can share theirs.
TEST(Collation, OrderPrefixNeverContradictsTheComparison) {
  const std::vector<std::string> texts = {
      "",         "a",        "A",         "á",          "Á",         "ab",          "Ana Paula Silva", "Ana Paula Silvana",
      "ANA PAULA", "ana paula", "Ana Paula Sílva", "Anabela", "Ána",      "Ωmega",       "Ω",               "€uro",
      "ÿ",        "Ÿ",        "ÿa",        "z",          "Zélia",     "Zelia",       std::string("a\0b", 3), "\x7f",
      "João",     "Joao",     "JOÃO",      "ç",          "Ç",         "c",           "12345678",        "123456789",
  };
  for (bool ci : {false, true}) {
    for (const std::string& a : texts) {
      for (const std::string& b : texts) {
        const uint64_t pa = TextOrderPrefix(a, ci), pb = TextOrderPrefix(b, ci);
        if (pa == pb) continue;
        const int full = ci ? CompareTextCaseInsensitive(a, b) : CompareText(a, b);
        EXPECT_EQ(pa < pb, full < 0) << "'" << a << "' / '" << b << "'" << (ci ? " without regard to case" : "");
        // Texts that compare as equal must share a prefix. Without regard to case, João and JOÃO
        // would fail here if their prefixes differed.
        EXPECT_NE(full, 0) << "'" << a << "' / '" << b << "'";
      }
    }
  }
  // Texts that differ within their first eight letters are told apart by the prefix alone.
  EXPECT_LT(TextOrderPrefix("Ana Paula", false), TextOrderPrefix("Ana Pedro", false));
  EXPECT_LT(TextOrderPrefix("Álvaro", false), TextOrderPrefix("Bruno", false));
  // A text that ends sooner must get the smaller prefix, as the shorter text sorts first.
  EXPECT_LT(TextOrderPrefix("Ana", false), TextOrderPrefix("Ana Paula", false));
}

// Three bytes become four characters, and a shorter last group is padded: one byte left over gives
// two equal signs, two give one. The row with \x00 states its length so that the NUL is kept as
// data.
TEST(Base64, EncodesAndDecodesBytes) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {std::string("\x00\xff\x10", 3), "AP8Q"}, {"\x89PNG\r\n", "iVBORw0K"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
  }
  EXPECT_EQ(Base64Decode("Zm9v\r\nYg==\n"), "foob") << "line breaks are skipped";
  // One character outside the alphabet refuses the whole text; the part before it is not returned.
  EXPECT_EQ(Base64Decode("Zm9v*Yg=="), std::nullopt);
}

// A web token's payload comes in either alphabet, padded or not.
TEST(Base64, ReadsEitherAlphabet) {
  // The bytes FB FF split into the values 62, 63 and 60, and the first two are the ones the
  // alphabets write differently: +/8 in one, -_8 in the other.
  const struct {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"+/8=", std::string("\xfb\xff", 2)}, {"-_8", std::string("\xfb\xff", 2)}, {"-_8=", std::string("\xfb\xff", 2)},
      {"eyJpZCI6MX0", "{\"id\":1}"},        {"eyJpZCI6MX0=", "{\"id\":1}"},        {"e*", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64DecodeAnyAlphabet(c.text), c.bytes) << c.text;
  EXPECT_EQ(Base64Decode("-_8"), std::nullopt) << "the plain reading keeps to its alphabet";
}

}  // namespace
}  // namespace orv
