// Names, paths, types and settings of the server.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/web/controls.h"
#include "platform/web/files.h"
#include "platform/web/formats.h"
#include "platform/web/json_out.h"
#include "platform/web/protocol.h"
#include "platform/web/settings.h"
#include "tests/support/temp_dir.h"

namespace orv::web {
namespace {

// Both slashes separate, whatever the platform, and what follows the last one is the name. Nothing
// after it, a dot name or a line break gives no name, while spaces and accents are kept.
TEST(Files, BareNames) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"arquivo.txt", "arquivo.txt"},
      {"C:\\Users\\x\\BPA.rem", "BPA.rem"},
      {"../../etc/passwd", "passwd"},
      {"pasta/", std::nullopt},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {"a\nb.txt", std::nullopt},
      {"relatório 01.pdf", "relatório 01.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(BareName(c.in), c.out) << c.in;
  EXPECT_TRUE(IsBareName("x.txt"));
  EXPECT_FALSE(IsBareName("a/x.txt"));
  EXPECT_FALSE(IsBareName("a\\x.txt"));
}

// A path is judged by where it ends up. In "css/../../x" the first step up returns to the root and
// the second leaves it.
TEST(Files, ResolveInsideRefusesEveryWayOut) {
  orv::test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "css");
  std::ofstream(dir.path() / "css" / "a.css") << "x";
  // The link makes "css/fora/passwd" look like an inner path without any "..", so it is refused
  // only if links are followed before the comparison.
  std::filesystem::create_symlink("/etc", dir.path() / "css" / "fora");
  EXPECT_TRUE(ResolveInside(dir.path(), "css/a.css"));
  EXPECT_FALSE(ResolveInside(dir.path(), "../x"));
  EXPECT_FALSE(ResolveInside(dir.path(), "css/../../x"));
  EXPECT_FALSE(ResolveInside(dir.path(), "/etc/passwd"));
  EXPECT_FALSE(ResolveInside(dir.path(), "css/fora/passwd"));
}

TEST(Files, TheNineExportTypesAreDownloads) {
  // The mixed case of the names checks that the extension is matched without regard to case.
  for (const char* n : {"a.rem", "a.XM2", "a.xm3", "a.RTF", "a.imp", "a.RCA", "a.bpaw", "a.RET", "a.BPA"}) {
    EXPECT_TRUE(IsDownloadType(n)) << n;
    // rfind with position 0 is a starts-with test, so a charset after the type is accepted.
    EXPECT_EQ(ContentType(n).rfind("text/plain", 0), 0u) << n;
  }
  EXPECT_FALSE(IsDownloadType("a.pdf"));
  // Without a dot the name has no extension, even though its text equals one of the types.
  EXPECT_FALSE(IsDownloadType("bpa"));
  EXPECT_EQ(ContentType("r.PDF"), "application/pdf");
  EXPECT_EQ(ContentType("x.desconhecido"), "application/octet-stream");
}

// 7 March, 09:05:03 gives 07 03 09 05 03, each part padded to two digits and the year left out.
TEST(Files, StartStampIsDayMonthHourMinuteSecond) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  // Months count from 0 in std::tm, so 2 is March.
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 3;
  // -1 lets mktime work out daylight saving itself, so the local hour stays 9 in any time zone.
  tm.tm_isdst = -1;
  auto t = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(StartStamp(t), "0703090503");
}

TEST(Files, AttachmentNamesKeepTheirAccents) {
  // The accented letter is two bytes in UTF-8, C3 B3. The plain name therefore gets two
  // underscores, and the extended one carries both bytes percent-encoded.
  EXPECT_EQ(AttachmentDisposition("relatório.pdf"),
            "attachment; filename=\"relat__rio.pdf\"; filename*=UTF-8''relat%C3%B3rio.pdf");
}

TEST(Files, UploadFilterExtensions) {
  // Semicolons and commas both separate, the asterisk and spaces are dropped, and the extensions
  // come back in lower case with their dot.
  EXPECT_EQ(FileUpload::FilterExtensions("*.txt;*.ZIP"), (std::vector<std::string>{".txt", ".zip"}));
  EXPECT_EQ(FileUpload::FilterExtensions(".xml, .xm2"), (std::vector<std::string>{".xml", ".xm2"}));
  EXPECT_TRUE(FileUpload::FilterExtensions("").empty());
}

TEST(Protocol, QueryAndEvents) {
  // An encoded %2B stays a plus sign while a bare plus becomes a space. Of a repeated key the
  // first value is kept, so "outro" is ignored.
  auto q = ParseQuery("?user=4a%2B4b&x=a+b&vazio&user=outro");
  EXPECT_EQ(q["user"], "4a+4b");
  EXPECT_EQ(q["x"], "a b");
  EXPECT_EQ(q["vazio"], "");
  auto ev = ParseClientEvent(R"({"seq":3,"id":"c4","ev":"change","v":"x","sync":[["c1","a"],["c2",true]]})");
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->seq, 3);
  EXPECT_EQ(ev->sync.size(), 2u);
  // Values in sync are kept as text, so a JSON true arrives as the word.
  EXPECT_EQ(ev->sync[1].second, "true");
  EXPECT_FALSE(ParseClientEvent("não é json"));
  // Valid JSON that is not an object is refused just as unreadable text is.
  EXPECT_FALSE(ParseClientEvent("[1,2]"));
  // A goodbye is accepted without a sequence number, control or event name.
  EXPECT_TRUE(ParseClientEvent(R"({"bye":1})")->bye);
}

TEST(Protocol, JsonTextIsAlwaysValidUtf8) {
  JsonOut j;
  j.Obj().Field("a", std::string("x\"\\\r\n\x01") + "\xff" + "é").EndObj();
  EXPECT_EQ(j.Text(), "{\"a\":\"x\\\"\\\\\\r\\n\\u0001\xef\xbf\xbd\xc3\xa9\"}");
}

TEST(Settings, ListenAddress) {
  struct Case {
    const char* text;
    const char* host;
    unsigned short port;
  };
  const Case cases[] = {
      {"", "127.0.0.1", 8080},        {"0.0.0.0:9090", "0.0.0.0", 9090}, {"10.0.0.5", "10.0.0.5", 8080},
      {":8081", "127.0.0.1", 8081},   {"[::1]:8082", "::1", 8082},
  };
  for (const auto& c : cases) {
    auto a = ParseListenAddress(c.text);
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
  }
  EXPECT_THROW(ParseListenAddress("host:porta"), std::invalid_argument);
  // The number is readable but above 65535, the highest port.
  EXPECT_THROW(ParseListenAddress("host:99999"), std::invalid_argument);
}

// The server's limits as the settings file writes them: empty for the default, a whole positive number
// otherwise.
TEST(Settings, Limits) {
  // One text is given to the three parsers, and a row marked -1 must be refused by each. The grace
  // is written in seconds and kept in milliseconds, so 25 gives 25000 and the default is three
  // minutes.
  const struct {
    const char* text;
    int64_t message, sessions, grace_ms;  // -1: refused
  } cases[] = {
      {"", int64_t(kDefaultMaxMessage), kDefaultMaxSessions, 180000},
      {" 25 ", 25, 25, 25000},
      {"0", -1, -1, -1},
      {"-5", -1, -1, -1},
      {"dez", -1, -1, -1},
      {"99999999999", -1, -1, -1},
  };
  for (const auto& c : cases) {
    if (c.message < 0) {
      EXPECT_THROW(ParseMaxMessage(c.text), std::invalid_argument) << c.text;
      EXPECT_THROW(ParseMaxSessions(c.text), std::invalid_argument) << c.text;
      EXPECT_THROW(ParseReconnectGrace(c.text), std::invalid_argument) << c.text;
      continue;
    }
    EXPECT_EQ(int64_t(ParseMaxMessage(c.text)), c.message) << c.text;
    EXPECT_EQ(ParseMaxSessions(c.text), c.sessions) << c.text;
    EXPECT_EQ(ParseReconnectGrace(c.text).count(), c.grace_ms) << c.text;
  }
}

}  // namespace
}  // namespace orv::web

namespace orv::web {
namespace {

TEST(Formats, ServerFormatsAreTheBrazilianOnes) {
  const auto& f = ConfiguraServidor();
  EXPECT_EQ(f.decimal_separator, ",");
  EXPECT_EQ(f.thousand_separator, ".");
  EXPECT_EQ(f.currency_string, "R$ ");
  EXPECT_EQ(f.short_date_format, "dd/mm/yyyy");
  EXPECT_EQ(f.long_time_format, "hh:mm:ss");
  // The month lists count from 0, so index 1 is February and, below, index 2 is March.
  EXPECT_EQ(f.short_month_names[1], "FEV");
  EXPECT_EQ(f.long_month_names[2], "MARÇO");
}

}  // namespace
}  // namespace orv::web

namespace orv::web {
namespace {

// With today at 14 March 2026, "5_/__/____" gains a leading zero and becomes 05/03/2026. A year
// begun but not finished, as in "20__", is left as typed, and so is a date without a day.
TEST(DateCompletion, ADayOrADayAndMonthTakeTodaysMonthAndYear) {
  const Date today = Date::FromYMD(2026, 3, 14);
  struct Case {
    const char* typed;
    const char* completed;
  };
  const Case cases[] = {
      {"05/__/____", "05/03/2026"}, {"5_/__/____", "05/03/2026"}, {"05/04/____", "05/04/2026"},
      {"05/4_/____", "05/04/2026"}, {"05/04/2025", "05/04/2025"}, {"05/04/20__", "05/04/20__"},
      {"", ""},                     {"__/__/____", "__/__/____"}, {"7", "07/03/2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompletaData(c.typed, today), c.completed) << c.typed;
}

}  // namespace
}  // namespace orv::web
