// The built-in designs of the patient register's printouts, laid out on the page the report service prints with the longest value of
// the demo data in every field: each text inside the margins and its box, clear of its neighbours.
#include <gtest/gtest.h>

#include "tests/support/desenhos_pagina.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_pacientes_files();
}

namespace orv {
namespace {

TEST(DesenhosPacientes, EveryTextStaysInsideThePageAndItsBoxAndClearOfItsNeighbours) {
  test::ValoresDemo demo = test::MaioresValoresDemo();
  // Each printout reads the patient register and the tables it joins.
  for (const char* d : {"carpac.json", "etqpac.json", "ficpac.json", "r_pac1.json", "r_pac2.json", "r_pac4.json",
                        "r_pac5.json"})
    test::OrigensDasTabelas(demo, d, {"CADSOCIAL", "CADMUN"});
  test::OrigensDasTabelas(demo, "ficha_familiar.json", {"CADSOCIAL", "DOMICILIO", "CADMUN"});
  test::OrigensDasTabelas(demo, "historico_fichas.json", {"FICHAATENDIMENTO"});
  test::OrigensDasTabelas(demo, "historico_produtos.json", {"CADEST"});
  test::ConfereDesenhos(embedded::relatorios_pacientes_files(), demo);
}

}  // namespace
}  // namespace orv
