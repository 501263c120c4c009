/*
 * Maps the TIPOLOGR lookup table to an entity with a code, a description and four queries.
 */
#include "model/u_classe_tipologr.h"

namespace orv {
namespace {

const std::string kBaseTipologr = "SELECT * FROM TIPOLOGR";

}  // namespace

// Statements 0 and 9 share one text, so a change to the base reaches both.
TTipologr::TTipologr()
    : TEntidade({
          .tabela = "TIPOLOGR",
          .chaves = {"CD_TIPOLOGR"},
          .campos = {{"CD_TIPOLOGR", "CD_TIPOLOGR", 0, "", true}, {"TIPO", "TIPO", 20}},
          .sql = {{0, kBaseTipologr},
                  {9, kBaseTipologr},
                  {1, kBaseTipologr + " WHERE CD_TIPOLOGR IS NULL"},
                  {2, kBaseTipologr + " WHERE CD_TIPOLOGR = :CD_TIPOLOGR"}},
      }) {}

}  // namespace orv
