/*
 * Turns file names into checked names and paths, content types, a start stamp and download
 * headers. The functions keep no state, and the checks answer with nullopt or false. BareName cuts
 * a name down and lets IsBareName judge what is left, while ResolveInside accepts subdirectories
 * and therefore compares whole resolved paths. ContentType asks IsDownloadType before it looks in
 * its own table.
 */
#include "platform/web/files.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/web/protocol.h"

namespace orv::web {

namespace {

// Only the last dot counts, so "a.tar.GZ" gives "gz". A name with no dot or with nothing after it
// gives an empty string, which matches no table entry below.
std::string LowerExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace

bool IsBareName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  return !HasControl(name);
}

std::optional<std::string> BareName(std::string_view name) {
  // Both separators are cut on any platform: "C:\tmp\a.txt" gives "a.txt". A name ending in a
  // separator leaves nothing, which IsBareName refuses.
  size_t cut = name.find_last_of("/\\");
  std::string_view bare = cut == std::string_view::npos ? name : name.substr(cut + 1);
  if (!IsBareName(bare)) return std::nullopt;
  return std::string(bare);
}

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root, std::string_view relative) {
  // A NUL would cut the name short for the file system ("orvalune.js%00.html").
  if (HasControl(relative)) return std::nullopt;
  std::filesystem::path rel(relative);
  if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  // Whole parts are compared, so "a/../b" is refused although it would stay inside, while "..b"
  // passes.
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  std::error_code ec;
  auto base = std::filesystem::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  // Symbolic links are resolved in the part of the path that exists; a missing tail is accepted,
  // so a result does not prove that the file exists.
  auto full = std::filesystem::weakly_canonical(base / rel, ec);
  if (ec) return std::nullopt;
  auto b = base.native();
  auto f = full.native();
  // The slash after the prefix matters: with root "/srv/www", a link leading to "/srv/www2/a"
  // matches the first eight characters but has "2" where "/" must stand. The size test comes first
  // and also refuses the root itself.
  if (f.size() <= b.size() || f.compare(0, b.size(), b) != 0 || f[b.size()] != '/') return std::nullopt;
  return full;
}

bool IsDownloadType(std::string_view name) {
  static const char* const kTypes[] = {"rem", "xm2", "xm3", "rtf", "imp", "rca", "bpaw", "ret", "bpa"};
  std::string ext = LowerExtension(name);
  return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return ext == t; });
}

std::string ContentType(std::string_view name) {
  if (IsDownloadType(name)) return "text/plain; charset=windows-1252";
  struct Entry {
    const char* ext;
    const char* type;
  };
  static const Entry kTypes[] = {
      {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},   {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json"},         {"txt", "text/plain; charset=utf-8"},
      {"xml", "application/xml"},           {"pdf", "application/pdf"},
      {"png", "image/png"},                 {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},               {"gif", "image/gif"},
      {"svg", "image/svg+xml"},             {"ico", "image/x-icon"},
      {"zip", "application/zip"},           {"7z", "application/x-7z-compressed"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"csv", "text/csv"},                  {"woff2", "font/woff2"},
  };
  std::string ext = LowerExtension(name);
  for (const auto& e : kTypes) {
    if (ext == e.ext) return e.type;
  }
  return "application/octet-stream";
}

std::string StartStamp(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  // Ten digits and the terminator fit; 5 March, 14:07:09 gives "0503140709".
  char buf[16];
  std::strftime(buf, sizeof buf, "%d%m%H%M%S", &tm);
  return buf;
}

std::string AttachmentDisposition(std::string_view name) {
  std::string ascii;
  // Works byte by byte, so "é.txt" in UTF-8 becomes "__.txt". A quote or backslash would end or
  // escape the quoted string.
  for (unsigned char c : name) ascii.push_back(c < 0x80 && c >= 0x20 && c != '"' && c != '\\' ? c : '_');
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + UrlEncode(name);
}

}  // namespace orv::web
