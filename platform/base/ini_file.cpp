#include "platform/base/ini_file.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/collate.h"
#include "platform/base/text.h"

namespace orv {

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::ostringstream ss;
  ss << in.rdbuf();
  Parse(ss.str());
}

void IniFile::Parse(const std::string& text) {
  sections_.clear();
  std::istringstream in(text);
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      std::string name = Trim(t.substr(1, t.size() - 2));
      current = const_cast<Section*>(Find(name));
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos || !current) continue;
    std::string key = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    bool replaced = false;
    for (auto& e : current->entries)
      if (SameText(e.key, key)) {
        e.value = value;
        replaced = true;
      }
    if (!replaced) current->entries.push_back({key, value});
  }
}

const IniFile::Section* IniFile::Find(const std::string& section) const {
  for (const auto& s : sections_)
    if (SameText(s.name, section)) return &s;
  return nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  if (const Section* s = Find(section))
    for (const auto& e : s->entries)
      if (SameText(e.key, key)) return e.value;
  return def;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  std::string v = ReadString(section, key, "");
  if (v.empty()) return def;
  try {
    size_t used = 0;
    int n = std::stoi(v, &used);
    return used == v.size() ? n : def;
  } catch (...) {
    return def;
  }
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  std::string v = ReadString(section, key, "");
  if (v.empty()) return def;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v[0])));
  if (c == '1' || c == 's' || c == 't' || c == 'y') return true;
  if (c == '0' || c == 'n' || c == 'f') return false;
  return def;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  if (const Section* s = Find(section))
    for (const auto& e : s->entries)
      if (SameText(e.key, key)) return true;
  return false;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const Section* s = Find(section))
    for (const auto& e : s->entries) keys.push_back(e.key);
  return keys;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Section* s = const_cast<Section*>(Find(section));
  if (!s) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  for (auto& e : s->entries)
    if (SameText(e.key, key)) {
      e.value = value;
      return;
    }
  s->entries.push_back({key, value});
}

std::string IniFile::ToText() const {
  std::string out;
  for (const auto& s : sections_) {
    if (!out.empty()) out += "\n";
    out += "[" + s.name + "]\n";
    for (const auto& e : s.entries) out += e.key + "=" + e.value + "\n";
  }
  return out;
}

void IniFile::Save() const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out << ToText();
  if (!out) throw std::runtime_error("não foi possível gravar " + path_.string());
}

}  // namespace orv
