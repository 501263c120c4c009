/*
 * Maps the TIPOESCOLARIDADE lookup table to an entity with a code, a description and four queries.
 */
#include "model/u_classe_tipoescolaridade.h"

namespace orv {
namespace {

const std::string kBaseTipoescolaridade = "SELECT * FROM TIPOESCOLARIDADE";

}  // namespace

// Statement 1 looks for a null key, which gives the columns without rows as long as each record
// has its code.
TTipoescolaridade::TTipoescolaridade()
    : TEntidade({
          .tabela = "TIPOESCOLARIDADE",
          .chaves = {"CD_TIPOESC"},
          .campos = {{"CD_TIPOESC", "CD_TIPOESC", 2, "", true}, {"DE_TIPOESC", "DE_TIPOESC", 50}},
          .sql = {{0, kBaseTipoescolaridade},
                  {9, kBaseTipoescolaridade},
                  {1, kBaseTipoescolaridade + " WHERE CD_TIPOESC IS NULL"},
                  {2, kBaseTipoescolaridade + " WHERE CD_TIPOESC = :CD_TIPOESC"}},
      }) {}

}  // namespace orv
