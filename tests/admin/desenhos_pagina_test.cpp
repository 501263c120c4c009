// The built-in designs of the administration's printouts, laid out on the page the report service prints with the longest value of
// the demo data in every field: each text inside the margins and its box, clear of its neighbours.
#include <gtest/gtest.h>

#include "tests/support/desenhos_pagina.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_admin_files();
}

namespace orv {
namespace {

TEST(DesenhosAdministracao, EveryTextStaysInsideThePageAndItsBoxAndClearOfItsNeighbours) {
  test::ValoresDemo demo = test::MaioresValoresDemo();
  // The list reads the users' register.
  test::OrigensDasTabelas(demo, "lis_usuarios.json", {"USUARIOS"});
  test::ConfereDesenhos(embedded::relatorios_admin_files(), demo);
}

}  // namespace
}  // namespace orv
