#include "platform/web/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orv::web {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

IniFile IniFile::Parse(const std::string& text) {
  IniFile ini;
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    ini.values_[section][Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return ini;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Não foi possível ler o arquivo de configuração: " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str());
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  auto s = values_.find(Lower(section));
  if (s == values_.end()) return std::nullopt;
  auto k = s->second.find(Lower(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::string IniFile::Get(const std::string& section, const std::string& key, const std::string& fallback) const {
  auto v = Get(section, key);
  return v && !v->empty() ? *v : fallback;
}

ListenAddress ParseListenAddress(const std::string& raw) {
  std::string text = Trim(raw);
  ListenAddress addr;
  if (text.empty()) return addr;
  std::string host = text, port;
  if (text.front() == '[') {  // [::1]:8080
    size_t close = text.find(']');
    if (close == std::string::npos) throw std::invalid_argument("Endereço do servidor inválido: " + text);
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') throw std::invalid_argument("Endereço do servidor inválido: " + text);
      port = text.substr(close + 2);
    }
  } else if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (!host.empty()) addr.host = host;
  if (!port.empty()) {
    if (!std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        port.size() > 5 || std::stoi(port) > 65535) {
      throw std::invalid_argument("Porta do servidor inválida: " + port);
    }
    addr.port = static_cast<unsigned short>(std::stoi(port));
  }
  return addr;
}

std::filesystem::path SettingsPath() {
  if (const char* p = std::getenv("ORVALUNE_CONFIG"); p && *p) return p;
  return std::filesystem::path("data") / "orvalune.ini";
}

}  // namespace orv::web
