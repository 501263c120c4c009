/*
 * Checks the CPF and CNPJ checkers, and the functions ValidaCPF and ValidaCNS, first on fixed
 * tables and then on a public reference file. ReadVectors turns that file into number and verdict
 * pairs tagged with their heading, and the last test sends each pair to the validators for that
 * kind of number. The reference test is skipped when the fixtures folder or the file is absent, so
 * the tables are the part that runs everywhere.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/u_checkdoc.h"
#include "shell/u_funcoes.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

TEST(TEvCheckCPF, Cases) {
  const struct {
    const char* cpf;
    bool valido;
  } cases[] = {
      {"39053344705", true},
      {"390.533.447-05", true},     // masked: checks like its digits
      {"390 533 447_05", true},
      {"390/533/447.05", true},
      {"390.533.447=05", false},    // "=" is no mask character
      {"3905334470a", false},       // a letter
      {"23100299900", false},       // wrong check digits
      {"11111111111", false},       // equal digits, though their check digits fit
      {"00000000000", false},
      {"___.___.___-__", false},
      {"3905334470", false},        // ten digits
      {"390533447050", false},      // twelve
      {"12345678909", true},
      {"", false},
  };
  for (const auto& k : cases) EXPECT_EQ(TEvCheckCPF::IsValid(k.cpf), k.valido) << k.cpf;
}

TEST(TEvCheckCNPJ, Cases) {
  // For 16727230000197 the first twelve digits, weighted 5 to 2 and then 9 to 2, sum to 156; 156
  // mod 11 = 2 gives the digit 9. With that digit included and the weights starting at 6, the sum
  // is 147, remainder 4, digit 7.
  const struct {
    const char* cnpj;
    bool valido;
  } cases[] = {
      {"16727230000197", true},
      {"16.727.230/0001-97", true},
      {"16727230000198", false},
      {"16.727.230/0001-9A", false},
      {"11111111111111", false},
      {"00000000000000", false},
      {"1672723000019", false},
      {"167272300001970", false},
      {"11222333000181", true},
      {"11.222.333/0001-81", true},
      {"", false},
  };
  for (const auto& k : cases) EXPECT_EQ(TEvCheckCNPJ::IsValid(k.cnpj), k.valido) << k.cnpj;
}

TEST(TEvCheck, SettingTheNumberRecomputesValid) {
  TEvCheckCPF cpf;
  // An object with no number set yet counts as invalid.
  EXPECT_FALSE(cpf.Valid());
  cpf.SetCPF("390.533.447-05");
  EXPECT_TRUE(cpf.Valid());
  // The text is kept with its mask; only the check looks past it.
  EXPECT_EQ(cpf.CPF(), "390.533.447-05");
  cpf.SetCPF("390.533.447-06");
  EXPECT_FALSE(cpf.Valid());

  TEvCheckCNPJ cnpj;
  cnpj.SetCNPJ("16.727.230/0001-97");
  EXPECT_TRUE(cnpj.Valid());
  cnpj.SetCNPJ("");
  EXPECT_FALSE(cnpj.Valid());
}

// Vectors of the public reference file: "<number> valid|invalid ..." lines under the CPF, CNPJ
// and CNS headings; a quoted number followed by "format error" is invalid.
struct Vector {
  std::string kind;
  std::string number;
  bool valid;
};

// A line that starts without a blank is a heading and sets the kind for the indented lines after
// it. Indented lines that are neither a number nor a quoted text are prose and are skipped.
std::vector<Vector> ReadVectors(const std::string& text) {
  std::vector<Vector> out;
  std::istringstream in(text);
  std::string line, kind;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ') {
      // A heading of one word has no blank; find then gives npos and substr takes the whole line.
      kind = line.substr(0, line.find(' '));
      continue;
    }
    size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos) continue;
    std::string number, verdict;
    // Quotes allow blanks inside the number, so it is cut out by position instead of being read as
    // a field. A line with "123 45" in quotes and then format error gives the number 123 45,
    // invalid.
    if (line[b] == '"') {
      size_t e = line.find('"', b + 1);
      if (e == std::string::npos) continue;
      number = line.substr(b + 1, e - b - 1);
      std::istringstream rest(line.substr(e + 1));
      rest >> verdict;
      if (verdict != "format") continue;
      verdict = "invalid";
    } else if (line[b] >= '0' && line[b] <= '9') {
      std::istringstream fields(line.substr(b));
      fields >> number >> verdict;
    } else {
      continue;
    }
    // Drops numbers followed by any other word, such as examples in running text.
    if (verdict == "valid" || verdict == "invalid") out.push_back({kind, number, verdict == "valid"});
  }
  return out;
}

TEST(CheckDigitVectors, PublicReferenceFile) {
  auto dir = test::FixturesDir();
  if (!dir || !std::filesystem::exists(*dir / "check-digits" / "README.txt"))
    GTEST_SKIP() << "check-digits reference vectors absent (ORVALUNE_FIXTURES)";
  const auto vectors = ReadVectors(test::ReadFile(*dir / "check-digits" / "README.txt"));
  bool seen_cpf = false, seen_cnpj = false, seen_cns = false;
  for (const auto& v : vectors) {
    if (v.kind == "CPF") {
      seen_cpf = true;
      EXPECT_EQ(TEvCheckCPF::IsValid(v.number), v.valid) << "CPF " << v.number;
      // The plain function must reach the same verdict as the class on the same number.
      EXPECT_EQ(ValidaCPF(v.number), v.valid) << "ValidaCPF " << v.number;
    } else if (v.kind == "CNPJ") {
      seen_cnpj = true;
      EXPECT_EQ(TEvCheckCNPJ::IsValid(v.number), v.valid) << "CNPJ " << v.number;
    } else if (v.kind == "CNS") {
      seen_cns = true;
      EXPECT_EQ(ValidaCNS(v.number), v.valid) << "CNS " << v.number;
    }
  }
  // A reworded file must not pass silently with nothing read.
  EXPECT_TRUE(seen_cpf && seen_cnpj && seen_cns);
}

}  // namespace
}  // namespace orv
