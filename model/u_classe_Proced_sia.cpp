/*
 * Describes the PROCED_SIA table, keyed by procedure ID, and its numbered SELECT texts.
 */
#include "model/u_classe_Proced_sia.h"

namespace orv {
namespace {

const std::string kBaseProcedSia = "SELECT * FROM PROCED_SIA";

}  // namespace

// ID_PROCED is the whole key, so text 2 finds at most one row as long as the key is unique.
TProced_sia::TProced_sia()
    : TEntidade({
          .tabela = "PROCED_SIA",
          .chaves = {"ID_PROCED"},
          .campos = {{"ID_PROCED", "ID", 0, "", true}, {"TIPOPAB", "PAB"}, {"VALOR_PAR", "Valor Particular"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseProcedSia},
                  {1, kBaseProcedSia + " WHERE ID_PROCED IS NULL"},
                  {2, kBaseProcedSia + " WHERE ID_PROCED = :ID_PROCED"},
                  {9, kBaseProcedSia}},
      }) {}

}  // namespace orv
