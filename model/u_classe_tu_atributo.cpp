/*
 * Maps the TU_ATRIBUTO lookup table to an entity that reads all attributes or one by its code.
 */
#include "model/u_classe_tu_atributo.h"

namespace orv {
namespace {

const std::string kBaseTuAtributo = "SELECT * FROM TU_ATRIBUTO";

}  // namespace

// Unlike a plain lookup, sgbds is set explicitly to Sgbds::FB instead of keeping its default.
TTu_atributo::TTu_atributo()
    : TEntidade({
          .tabela = "TU_ATRIBUTO",
          .chaves = {"CD_ATRIBUTO"},
          .campos = {{"CD_ATRIBUTO", "CD_ATRIBUTO", 3, "", true}, {"DE_ATRIBUTO", "DE_ATRIBUTO", 100}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuAtributo},
                  {1, kBaseTuAtributo + " WHERE CD_ATRIBUTO IS NULL"},
                  {2, kBaseTuAtributo + " WHERE CD_ATRIBUTO = :CD_ATRIBUTO"},
                  {9, kBaseTuAtributo}},
      }) {}

}  // namespace orv
