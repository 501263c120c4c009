// The server's settings file: INI sections of key = value lines.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace orv::web {

// Keys and sections compare without regard to case; values are trimmed; ";" and "#" start comment lines.
class IniFile {
 public:
  static IniFile Parse(const std::string& text);
  // An absent file reads as empty; an unreadable one throws.
  static IniFile Load(const std::filesystem::path& path);

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string Get(const std::string& section, const std::string& key, const std::string& fallback) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> values_;
};

// Where the server listens: "host:port"; a bare host takes port 8080.
struct ListenAddress {
  std::string host = "127.0.0.1";
  unsigned short port = 8080;
};
// Throws std::invalid_argument with a Portuguese message for an address that cannot be read.
ListenAddress ParseListenAddress(const std::string& text);

// The settings file: ORVALUNE_CONFIG, or data/orvalune.ini.
std::filesystem::path SettingsPath();

}  // namespace orv::web
