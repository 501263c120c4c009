// The stand-in for the suite's report and conversion tools (ferramenta/): installed under both tools'
// names, and the starts it recorded. Tests that use it define ORV_FERRAMENTA_FALSA, its path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orv::test {

// The stand-in with a version resource 2.10.0.15 appended, under the tools' names in `pasta`.
inline void Instala(const std::filesystem::path& pasta) {
  std::filesystem::create_directories(pasta);
  std::string versao;
  for (char c : std::string("VS_VERSION_INFO")) versao += {c, '\0'};
  versao += std::string(2, '\0');
  auto palavra = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  versao += palavra(0xFEEF04BD) + palavra(0x00010000) + palavra(2u << 16 | 10u) + palavra(0u << 16 | 15u);
  for (const char* nome : {"DOCPRN.exe", "zavreports.exe"}) {
    std::filesystem::copy_file(ORV_FERRAMENTA_FALSA, pasta / nome, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(pasta / nome, std::ios::app | std::ios::binary) << versao;
  }
}

// Each start recorded by the stand-in: its file name and arguments.
inline std::vector<std::vector<std::string>> Chamadas(const std::filesystem::path& pasta) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(pasta / "chamadas.txt");
  std::string linha;
  std::vector<std::string> atual;
  while (std::getline(in, linha)) {
    if (linha == "--") {
      out.push_back(atual);
      atual.clear();
    } else {
      atual.push_back(linha);
    }
  }
  return out;
}

}  // namespace orv::test
