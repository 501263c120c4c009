/*
 * Defines the PC entity, which pairs procedures with CIDs and can be read from either side.
 */
#include "model/u_classe_pc.h"

namespace orv {
namespace {

// The left join keeps a pair whose CID is not in the CID table, with a null DESCRICAO.
const std::string kBasePc =
    "SELECT PC.CD_PROCED, PC.CD_CID, C.DESCRICAO FROM PC LEFT JOIN CID C ON C.CD_CID = PC.CD_CID ";

}  // namespace

// DESCRICAO belongs to CID, hence its place among the columns not saved.
TPc::TPc()
    : TEntidade({
          .tabela = "PC",
          .chaves = {"CD_PROCED", "CD_CID"},
          .nao_gravados = {"DESCRICAO"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_CID", "CD_CID", 5, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePc},
                  {1, kBasePc + " WHERE PC.CD_PROCED IS NULL"},
                  {2, kBasePc + " WHERE PC.CD_PROCED = :CD_PROCED"},
                  {3, kBasePc + " WHERE PC.CD_CID = :CD_CID"},
                  {9, kBasePc}},
      }) {}

}  // namespace orv
