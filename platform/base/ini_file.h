// INI settings files ([section], key=value, ';' or '#' comments), read and written whole.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orv {

class IniFile {
 public:
  IniFile() = default;
  // A missing file reads as empty.
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }
  // Sections and keys are matched without regard to case.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def = "") const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSection(const std::string& section) const;  // the keys, in file order
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Writes to path(); throws std::runtime_error on failure.
  void Save() const;
  // Sets one key in the file at `path` and leaves every other line as it stands (comments, blank lines,
  // order, line ends): the key's line is rewritten where the file has it, else the key goes under its
  // section's heading, else a new section ends the file. Throws std::runtime_error on failure.
  static void WriteStringInFile(const std::filesystem::path& path, const std::string& section, const std::string& key,
                                const std::string& value);
  void Parse(const std::string& text);
  std::string ToText() const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* Find(const std::string& section) const;
  std::filesystem::path path_;
  std::vector<Section> sections_;
};

}  // namespace orv
