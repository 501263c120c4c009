/*
 * Maps the TU_GRUPO_PROCED lookup table to an entity that reads all groups or one by its code.
 */
#include "model/u_classe_tu_grupo_proced.h"

namespace orv {
namespace {

const std::string kBaseTuGrupoProced = "SELECT * FROM TU_GRUPO_PROCED";

}  // namespace

// The designated initialisers must follow the declaration order of the members, so sgbds stays
// before sql.
TTu_grupo_proced::TTu_grupo_proced()
    : TEntidade({
          .tabela = "TU_GRUPO_PROCED",
          .chaves = {"CD_GRUPO_PROCED"},
          .campos = {{"CD_GRUPO_PROCED", "CD_GRUPO_PROCED", 2}, {"DE_GRUPO_PROCED", "DE_GRUPO_PROCED", 100}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuGrupoProced},
                  {1, kBaseTuGrupoProced + " WHERE CD_GRUPO_PROCED IS NULL"},
                  {2, kBaseTuGrupoProced + " WHERE CD_GRUPO_PROCED = :CD_GRUPO_PROCED"},
                  {9, kBaseTuGrupoProced}},
      }) {}

}  // namespace orv
