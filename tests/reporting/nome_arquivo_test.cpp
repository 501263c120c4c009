/*
 * Checks how a report title and a time of day become a base file name: accents are dropped,
 * separators replaced and the time appended.
 */
#include "reporting/u_nome_arquivo.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Rel_NomeBaseArquivo, CleansTheOutputName) {
  // The last argument counts ten-thousandths of a second: 450 is 45 ms, written ".045".
  Time t = Time::FromHMS(14, 3, 9, 450);
  struct Case {
    const char* name;
    const char* base;
  } cases[] = {
      {"Relação: Pacientes 1.2", "Relacao_Pacientes_12_140309.045"},
      {"", "_140309.045"},
      {"   ", "_140309.045"},
      {"rpt_fatura_tabunif_relBPAC", "rpt_fatura_tabunif_relBPAC_140309.045"},
      {"  Espelho da Conta  ", "Espelho_da_Conta_140309.045"},
      {"Produção . Ambulatorial", "Producao__Ambulatorial_140309.045"},
      {"Fatura 01/2024", "Fatura_01_2024_140309.045"},
      {"..\\..\\etc", "__etc_140309.045"},
  };
  // Dots and colons vanish while blanks and slashes turn into "_", so "..\..\etc" keeps no path
  // step.
  for (const auto& c : cases) EXPECT_EQ(Rel_NomeBaseArquivo(c.name, t), c.base) << c.name;
  EXPECT_EQ(Rel_NomeBaseArquivo("x", Time::FromHMS(0, 0, 0)), "x_000000.000");
}

}  // namespace
}  // namespace orv
