/*
 * Configures the entity of procedure and occupation pairs, reading each occupation's description
 * through a join and never writing it.
 */
#include "model/u_classe_Pcbo.h"

namespace orv {
namespace {

// The left join keeps pairs whose occupation is missing from TU_CBO, with a null description.
const std::string kBasePcbo = "SELECT P.*, C.DE_CBO FROM PCBO P LEFT JOIN TU_CBO C ON C.CD_CBO = P.CD_CBO";

}  // namespace

TPcbo::TPcbo()
    : TEntidade({
          .tabela = "PCBO",
          .chaves = {"CD_PROCED", "CD_CBO"},
          .nao_gravados = {"DE_CBO"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_CBO", "CD_CBO", 6, "", true}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBasePcbo},
                  {1, kBasePcbo + " WHERE P.CD_PROCED IS NULL"},
                  {2, kBasePcbo + " WHERE P.CD_PROCED = :CD_PROCED"},
                  {9, kBasePcbo}},
      }) {}

}  // namespace orv
