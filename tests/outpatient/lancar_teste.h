// The databases of the launch form tests: tests/model/producao.sql and tests/outpatient/lancar_bpa.sql
// on fresh embedded databases, with the administrator the sessions open as.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "schema/schema.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv::test {

inline void CarregaScript(BancosTabelas& b, const std::string& relativo) {
  const char* fonte = std::getenv("ORVALUNE_SOURCE");
  std::ifstream f(std::string(fonte ? fonte : ".") + "/" + relativo);
  std::stringstream s;
  s << f.rdbuf();
  ASSERT_FALSE(s.str().empty()) << relativo;
  for (const auto& sql : schema::SplitScript(s.str())) b.Executa(sql);
}

inline std::unique_ptr<BancosTabelas> BancosLancamento() {
  auto b = std::make_unique<BancosTabelas>();
  CarregaScript(*b, "tests/model/producao.sql");
  CarregaScript(*b, "tests/outpatient/lancar_bpa.sql");
  b->Executa("UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)");
  return b;
}

}  // namespace orv::test
