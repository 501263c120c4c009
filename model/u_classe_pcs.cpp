/*
 * Defines the PCS entity, pairs of procedure and CID read without joins.
 */
#include "model/u_classe_pcs.h"

namespace orv {
namespace {

const std::string kBasePcs = "SELECT * FROM PCS";

}  // namespace

// Unlike text 2 of TPc, text 2 here needs both parameters and finds a single pair.
TPcs::TPcs()
    : TEntidade({
          .tabela = "PCS",
          .chaves = {"CD_PROCED", "CD_CID"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_CID", "CD_CID", 5, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePcs},
                  {1, kBasePcs + " WHERE CD_PROCED IS NULL"},
                  {2, kBasePcs + " WHERE CD_PROCED = :CD_PROCED AND CD_CID = :CD_CID"},
                  {9, kBasePcs}},
      }) {}

}  // namespace orv
