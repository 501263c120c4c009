// The month 10/2025 of the SISAIH01 tests, whose file tests/fixtures/hospital/AIH202510.TXT was made by hand.
#pragma once

#include <string>
#include <vector>

namespace orv::test {

// Units 1 (CNES 12345) and 2, professionals, patients, procedures and the month's admissions.
extern const std::vector<std::string> kMes;
// The same without the two units, over a database that has them already: unit 1 takes the values above.
std::vector<std::string> MesSobreUnidades();
// A realised line; `extra_colunas` and `extra_valores` begin with ", ".
std::string Realizado(int internacao, int item, int proced, const char* medico, const char* cbo, const char* equipe,
                      int qtd, const char* cmpt, const char* extra_colunas = "", const char* extra_valores = "");
// The realised lines of the month.
std::vector<std::string> LinhasDoMes();

}  // namespace orv::test
