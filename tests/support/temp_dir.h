// Scratch folders and reference files for tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orv::test {

// A fresh folder under the system's temp folder, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "orvalune");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The public reference files (ORVALUNE_FIXTURES, default ../shared/fixtures beside the source tree);
// nullopt when the folder is absent, so a test can GTEST_SKIP() with a message.
std::optional<std::filesystem::path> FixturesDir();

// The project's source tree (ORVALUNE_SOURCE, set by ctest).
std::filesystem::path SourceDir();

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace orv::test
