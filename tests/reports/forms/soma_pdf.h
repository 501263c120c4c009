// Reading a printout's text: blanks collapsed, pages, and the sum of the amounts of its lines.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/decimal.h"

namespace orv::test {

// Runs of blanks as one and no blank at the ends of lines.
inline std::string Espacos(const std::string& s) {
  std::string r = std::regex_replace(s, std::regex("[ \t]+"), " ");
  r = std::regex_replace(r, std::regex(" \n"), "\n");
  return std::regex_replace(r, std::regex("\n "), "\n");
}

inline std::vector<std::string> Paginas(const std::string& texto) {
  std::vector<std::string> p;
  std::string atual;
  for (char c : texto) {
    if (c == '\f') {
      p.push_back(atual);
      atual.clear();
    } else {
      atual += c;
    }
  }
  if (atual.find_first_not_of(" \n") != std::string::npos) p.push_back(atual);
  return p;
}

// The sum of group 1 of `padrao` over the lines that match it ("1.234,56" or "7"), as "1234,56" or "18".
inline std::string SomaColuna(const std::string& texto, const std::string& padrao) {
  const std::regex re(padrao);
  Decimal soma;
  std::istringstream in(texto);
  std::string linha;
  bool decimal = false;
  while (std::getline(in, linha)) {
    std::smatch m;
    if (!std::regex_search(linha, m, re)) continue;
    std::string v = m[1].str();
    std::string limpo;
    for (char c : v) {
      if (c == '.') continue;
      if (c == ',') {
        limpo += '.';
        decimal = true;
      } else {
        limpo += c;
      }
    }
    soma += Decimal::Parse(limpo).value_or(Decimal());
  }
  return soma.FormatBR(decimal ? 2 : 0, false);
}

}  // namespace orv::test
