#include "model/u_classe_tu_subgrupo_proced.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM TU_SUBGRUPO_PROCED";

}  // namespace

TTu_subgrupo_proced::TTu_subgrupo_proced()
    : TEntidade({
          .tabela = "TU_SUBGRUPO_PROCED",
          .chaves = {"CD_GRUPO_PROCED", "CD_SUBGRUPO_PROCED"},
          .campos = {{"CD_GRUPO_PROCED", "CD_GRUPO_PROCED", 2},
                     {"CD_SUBGRUPO_PROCED", "CD_SUBGRUPO_PROCED", 2},
                     {"DE_SUBGRUPO_PROCED", "DE_SUBGRUPO_PROCED", 100}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBase},
                  {1, kBase + " WHERE CD_GRUPO_PROCED IS NULL"},
                  {2, kBase + " WHERE CD_GRUPO_PROCED = :CD_GRUPO_PROCED AND CD_SUBGRUPO_PROCED = :CD_SUBGRUPO_PROCED"},
                  {9, kBase}},
      }) {}

}  // namespace orv
