// The built-in designs of the outpatient summaries, laid out on the page the report service prints with the longest value of
// the demo data in every field: each text inside the margins and its box, clear of its neighbours.
#include <gtest/gtest.h>

#include "tests/support/desenhos_pagina.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_ambulatorial_files();
}

namespace orv {
namespace {

TEST(DesenhosAmbulatoriais, EveryTextStaysInsideThePageAndItsBoxAndClearOfItsNeighbours) {
  test::ValoresDemo demo = test::MaioresValoresDemo();
  // The summaries list attendance sheets with their patients' names and procedures.
  test::OrigensDasTabelas(demo, "resumo_bpa.json", {"FICHAATENDIMENTO", "CADSOCIAL", "PROCEDIMENTO"});
  test::OrigensDasTabelas(demo, "resumo_raas.json", {"FICHAATENDIMENTO", "CADSOCIAL", "PROCEDIMENTO"});
  test::ConfereDesenhos(embedded::relatorios_ambulatorial_files(), demo);
}

}  // namespace
}  // namespace orv
