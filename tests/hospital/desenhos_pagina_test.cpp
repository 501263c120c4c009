// The built-in designs of the hospital summaries, laid out on the page the report service prints with the longest value of
// the demo data in every field: each text inside the margins and its box, clear of its neighbours.
#include <gtest/gtest.h>

#include "tests/support/desenhos_pagina.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_hospital_files();
}

namespace orv {
namespace {

TEST(DesenhosHospitalares, EveryTextStaysInsideThePageAndItsBoxAndClearOfItsNeighbours) {
  test::ValoresDemo demo = test::MaioresValoresDemo();
  // The summaries list admissions with their patients' names.
  test::OrigensDasTabelas(demo, "resumo_aih.json", {"INTERNACAO", "CADSOCIAL", "CLINICA"});
  test::OrigensDasTabelas(demo, "resumo_cih.json", {"INTERNACAO", "CADSOCIAL"});
  test::ConfereDesenhos(embedded::relatorios_hospital_files(), demo);
}

}  // namespace
}  // namespace orv
