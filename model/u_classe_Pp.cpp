/*
 * Describes the PP table, which pairs a procedure with a provider type, and builds its numbered
 * SELECT texts from one base query that adds the type's description.
 */
#include "model/u_classe_Pp.h"

namespace orv {
namespace {

const std::string kBasePp =
    "SELECT PP.*, T.DESCRICAO FROM PP LEFT JOIN TIPOPRESTADOR T ON T.CD_TIPOPREST = PP.CD_TIPOPREST";

}  // namespace

// Text 2 binds half of the key, so it gives one row per provider type.
TPp::TPp()
    : TEntidade({
          .tabela = "PP",
          .chaves = {"CD_PROCED", "CD_TIPOPREST"},
          .nao_gravados = {"DESCRICAO"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_TIPOPREST", "CD_TIPOPREST", 0, "", true}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBasePp},
                  {1, kBasePp + " WHERE PP.CD_PROCED IS NULL"},
                  {2, kBasePp + " WHERE PP.CD_PROCED = :CD_PROCED"},
                  {9, kBasePp}},
      }) {}

}  // namespace orv
