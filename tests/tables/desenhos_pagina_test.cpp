// The built-in designs of the reference tables' printed lists, laid out on the page the report service prints with the longest value of
// the demo data in every field: each text inside the margins and its box, clear of its neighbours.
#include <gtest/gtest.h>

#include "tests/support/desenhos_pagina.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_tabelas_files();
}

namespace orv {
namespace {

TEST(DesenhosTabelas, EveryTextStaysInsideThePageAndItsBoxAndClearOfItsNeighbours) {
  test::ValoresDemo demo = test::MaioresValoresDemo();
  // Each list prints its register's rows, with the names the tables it joins give.
  test::OrigensDasTabelas(demo, "bairros.json", {"REGIAO", "CADMUN"});
  test::OrigensDasTabelas(demo, "cbo.json", {"TU_CBO"});
  test::OrigensDasTabelas(demo, "cid.json", {"CID"});
  test::OrigensDasTabelas(demo, "competencia.json", {"CBPA"});
  test::OrigensDasTabelas(demo, "convenios.json", {"CONVENIOS"});
  test::OrigensDasTabelas(demo, "especialidades.json", {"ESPECIALIDADES", "TU_CBO"});
  test::OrigensDasTabelas(demo, "medmat.json", {"CADEST"});
  test::OrigensDasTabelas(demo, "medmat_tiss.json", {"CADEST"});
  test::OrigensDasTabelas(demo, "municipios.json", {"CADMUN"});
  test::OrigensDasTabelas(demo, "outro_medicamento.json", {"CADEST_OUTROS"});
  test::OrigensDasTabelas(demo, "procedimentos.json", {"PROCEDIMENTO"});
  test::OrigensDasTabelas(demo, "ruas.json", {"RUAS", "REGIAO"});
  test::OrigensDasTabelas(demo, "tabelas.json", {"TABELAS"});
  test::OrigensDasTabelas(demo, "tipo_anexo.json", {"TIPO_ANEXO"});
  test::ConfereDesenhos(embedded::relatorios_tabelas_files(), demo);
}

}  // namespace
}  // namespace orv
