// The built-in designs of the insurer summary, laid out on the page the report service prints with the longest value of
// the demo data in every field: each text inside the margins and its box, clear of its neighbours.
#include <gtest/gtest.h>

#include "tests/support/desenhos_pagina.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_convenio_files();
}

namespace orv {
namespace {

TEST(DesenhosConvenio, EveryTextStaysInsideThePageAndItsBoxAndClearOfItsNeighbours) {
  test::ValoresDemo demo = test::MaioresValoresDemo();
  // The summary lists accounts with their patients' names.
  test::OrigensDasTabelas(demo, "resumo_convenio.json", {"CONTAS", "CADSOCIAL"});
  test::ConfereDesenhos(embedded::relatorios_convenio_files(), demo);
}

}  // namespace
}  // namespace orv
