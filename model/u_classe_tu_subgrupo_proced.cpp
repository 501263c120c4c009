/*
 * Maps TU_SUBGRUPO_PROCED to an entity keyed by the group and the subgroup within it.
 */
#include "model/u_classe_tu_subgrupo_proced.h"

namespace orv {
namespace {

const std::string kBaseTuSubgrupoProced = "SELECT * FROM TU_SUBGRUPO_PROCED";

}  // namespace

// Statement 2 needs both codes, because the same subgroup code can occur in several groups: 01
// under group 02 is a different row from 01 under 03.
TTu_subgrupo_proced::TTu_subgrupo_proced()
    : TEntidade({
          .tabela = "TU_SUBGRUPO_PROCED",
          .chaves = {"CD_GRUPO_PROCED", "CD_SUBGRUPO_PROCED"},
          .campos = {{"CD_GRUPO_PROCED", "CD_GRUPO_PROCED", 2},
                     {"CD_SUBGRUPO_PROCED", "CD_SUBGRUPO_PROCED", 2},
                     {"DE_SUBGRUPO_PROCED", "DE_SUBGRUPO_PROCED", 100}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuSubgrupoProced},
                  {1, kBaseTuSubgrupoProced + " WHERE CD_GRUPO_PROCED IS NULL"},
                  {2, kBaseTuSubgrupoProced +
                          " WHERE CD_GRUPO_PROCED = :CD_GRUPO_PROCED AND CD_SUBGRUPO_PROCED = :CD_SUBGRUPO_PROCED"},
                  {9, kBaseTuSubgrupoProced}},
      }) {}

}  // namespace orv
