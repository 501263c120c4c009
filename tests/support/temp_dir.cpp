/*
 * Gives tests scratch folders, whole-file reading and writing, and the places of the source tree
 * and the reference files, which the environment can override. A folder that cannot be made and a
 * file that cannot be read raise an exception, while an absent reference folder is an empty
 * optional.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace orv::test {

TempDir::TempDir(const std::string& prefix) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(rd() % 1000000));
    std::error_code ec;
    // True only when this call made the folder: a name already taken gives false and another
    // number is drawn, so the destructor never removes a folder that something else made.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("não foi possível criar uma pasta temporária");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path SourceDir() {
  if (const char* s = std::getenv("ORVALUNE_SOURCE")) return s;
  return std::filesystem::current_path();
}

std::optional<std::filesystem::path> FixturesDir() {
  std::filesystem::path dir;
  // An empty variable counts as unset.
  if (const char* s = std::getenv("ORVALUNE_FIXTURES"); s && *s)
    dir = s;
  else
    dir = SourceDir() / ".." / "shared" / "fixtures";
  if (!std::filesystem::is_directory(dir)) return std::nullopt;
  // One spelling of the folder ("a/main/../shared" would be a second one): a schema included through
  // two spellings is read twice, and its types clash.
  return std::filesystem::canonical(dir);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("não foi possível ler " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("não foi possível gravar " + path.string());
}

}  // namespace orv::test
