/*
 * Reads an INI text into a list of sections, each with its entries in file order, and answers
 * lookups from that memory. Names are compared through SameText, and a repeated section or key
 * falls into the one already there. Changes made in memory reach the disk only through Save, which
 * rebuilds the whole text from the list. The static WriteStringInFile takes another path: it works
 * on the raw text of a file, touches no object, and follows the same reading rules, so both agree
 * on which line holds a key.
 */
#include "platform/base/ini_file.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/collate.h"
#include "platform/base/text.h"

namespace orv {

// The path is kept even when the file cannot be opened, so a later Save can create it.
IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::ostringstream ss;
  ss << in.rdbuf();
  Parse(ss.str());
}

// Replaces whatever was loaded before. Lines without '=' and keys ahead of the first heading are
// dropped.
void IniFile::Parse(const std::string& text) {
  sections_.clear();
  std::istringstream in(text);
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    // The file is read in binary, so the '\r' of a CRLF line is still here; Trim removes it, and
    // without that a heading would not end in ']'.
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      std::string name = Trim(t.substr(1, t.size() - 2));
      // A heading seen again continues the earlier section instead of opening a second one. The
      // pointer is set anew after each push_back, which may move the sections.
      current = const_cast<Section*>(Find(name));
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    // Only the first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos || !current) continue;
    std::string key = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    bool replaced = false;
    // A repeated key keeps its first position and takes the last value: "x=1" then "x=2" leaves
    // one entry, x=2.
    for (auto& e : current->entries)
      if (SameText(e.key, key)) {
        e.value = value;
        replaced = true;
      }
    if (!replaced) current->entries.push_back({key, value});
  }
}

// The pointer returned is valid only until a section is added to the vector. Null means no such
// section.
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

// An empty value counts as missing. The whole text must be a number: for "12abc" stoi uses 2 of 5
// characters, so def is returned; text that is no number or does not fit an int throws and gives
// def too.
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
  // Only the first character decides, in either case: "Sim", "true", "yes" and "1" are true, "no"
  // and "0" are false, and any other start gives def.
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v[0])));
  if (c == '1' || c == 's' || c == 't' || c == 'y') return true;
  if (c == '0' || c == 'n' || c == 'f') return false;
  return def;
}

// Unlike a ReadString that returns "", this tells a key present with an empty value from a missing
// one.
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

// Changes memory only. An existing key keeps its spelling and place; a new one goes to the end of
// its section.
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

// Comments are not held in sections_, so they do not appear here; one blank line separates the
// sections.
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

void IniFile::WriteStringInFile(const std::filesystem::path& path, const std::string& section, const std::string& key,
                                const std::string& value) {
  std::string text;
  {
    // The inner block closes the input before the same path is opened for writing below. A file
    // that cannot be opened counts as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    if (in) ss << in.rdbuf();
    text = ss.str();
  }
  // One CRLF anywhere makes the added breaks CRLF; lines already there keep their own.
  const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // Lines as [start, end) without their break, read for sections and keys as Parse reads them.
  struct Line {
    size_t start, end;
  };
  std::vector<Line> lines;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl;
    // The '\r' is left outside the range, so replacing the line later preserves its full break.
    lines.push_back({at, end > at && text[end - 1] == '\r' ? end - 1 : end});
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  bool in_section = false;
  size_t heading = std::string::npos, found = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = Trim(std::string_view(text).substr(lines[i].start, lines[i].end - lines[i].start));
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      in_section = SameText(Trim(t.substr(1, t.size() - 2)), section);
      // New keys go under the first heading of that name, while a key is searched under all of
      // them, because Parse merges them.
      if (in_section && heading == std::string::npos) heading = i;
      continue;
    }
    size_t eq = t.find('=');
    if (in_section && eq != std::string::npos && SameText(Trim(t.substr(0, eq)), key)) found = i;  // the last one counts
  }
  const std::string entry = key + "=" + value;
  if (found != std::string::npos) {
    // Offsets in lines are stale after this change, so just one edit is made per call.
    text.replace(lines[found].start, lines[found].end - lines[found].start, entry);
  } else if (heading != std::string::npos) {
    const size_t after = lines[heading].end;
    const bool has_break = after < text.size();
    // With a break after the heading, the entry goes at the start of the next line. A heading that
    // ends the file has none, so one is added first: "[a]" becomes "[a]", break, "k=v", break.
    text.insert(has_break ? text.find('\n', after) + 1 : after, has_break ? entry + eol : eol + entry + eol);
  } else {
    // An unfinished last line is closed first, then a blank line parts the new section from the
    // text before it; an empty file starts directly with the heading.
    if (!text.empty() && text.back() != '\n') text += eol;
    if (!text.empty()) text += eol;
    text += "[" + section + "]" + eol + entry + eol;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("não foi possível gravar " + path.string());
}

}  // namespace orv
