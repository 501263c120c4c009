// What the 7zz program itself lists in an archive, for tests of the packages the module writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orv::test {

// The entries' paths in archive order; a password, when given, goes on 7zz's input.
std::vector<std::string> Entradas7z(const std::filesystem::path& arquivo, const std::optional<std::string>& senha = {});

}  // namespace orv::test
