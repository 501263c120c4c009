/*
 * Checks the conversions between UTF-8 and the two single-byte character sets, and the helpers
 * that count characters instead of bytes.
 */
#include "platform/base/charset.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Charset, Win1252RoundTrip) {
  for (const char* text : {"Ação", "São João", "Conceição", "€ “aspas” – traço", "plain"}) {
    std::string bytes = Utf8ToWin1252(text);
    EXPECT_EQ(Win1252ToUtf8(bytes), text);
  }
  EXPECT_EQ(Utf8ToWin1252("Ação"), std::string("A\xE7\xE3o"));
  // The euro is 0x80 in Windows-1252 but has no place in Latin-1, hence the refusal in the next
  // test.
  EXPECT_EQ(Utf8ToWin1252("€"), std::string("\x80"));
}

TEST(Charset, RefusesWhatWin1252CannotHold) {
  EXPECT_THROW(Utf8ToWin1252("Ωmega"), CharsetError);
  // A lead byte with nothing after it is broken UTF-8.
  EXPECT_THROW(Utf8ToWin1252("\xC3"), CharsetError);
  EXPECT_THROW(Utf8ToLatin1("€"), CharsetError);
  try {
    Utf8ToWin1252("a😀");
    FAIL();
  } catch (const CharsetError& e) {
    EXPECT_NE(std::string(e.what()).find("U+1F600"), std::string::npos);
  }
}

// Nine characters take eleven bytes here; cutting at eight must not split the ã.
TEST(Charset, CountsCharacters) {
  EXPECT_EQ(Utf8Length("Conceição"), 9u);
  EXPECT_EQ(Utf8Left("Conceição", 8), "Conceiçã");
  EXPECT_EQ(Latin1ToUtf8(Utf8ToLatin1("Açaí")), "Açaí");
}

}  // namespace
}  // namespace orv
