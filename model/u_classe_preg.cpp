/*
 * Defines the PREG entity, pairs of procedure and rule read without joins.
 */
#include "model/u_classe_preg.h"

namespace orv {
namespace {

const std::string kBasePreg = "SELECT * FROM PREG";

}  // namespace

// Text 2 needs both key values; no text here lists the rules of one procedure alone.
TPreg::TPreg()
    : TEntidade({
          .tabela = "PREG",
          .chaves = {"CD_PROCED", "CD_REGRA"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_REGRA", "CD_REGRA", 4, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePreg},
                  {1, kBasePreg + " WHERE CD_PROCED IS NULL"},
                  {2, kBasePreg + " WHERE CD_PROCED = :CD_PROCED AND CD_REGRA = :CD_REGRA"},
                  {9, kBasePreg}},
      }) {}

}  // namespace orv
