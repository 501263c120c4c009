#include <gtest/gtest.h>

#include "shell/u_lista_resumo.h"

namespace orv {
namespace {

// A competence box's text: blanks around it dropped, the mask's lone "/" taken for nothing typed.
TEST(ListaResumo, CompetenciaDigitadaTakesTheMaskAloneForNothing) {
  const struct {
    const char* texto;
    const char* competencia;
  } casos[] = {
      {"05/2025", "05/2025"}, {" 05/2025 ", "05/2025"}, {"/", ""}, {"  /  ", ""}, {"", ""}, {"   ", ""},
      {"05/", "05/"},
  };
  for (const auto& c : casos) EXPECT_EQ(CompetenciaDigitada(std::string_view(c.texto)), c.competencia) << c.texto;
}

}  // namespace
}  // namespace orv
