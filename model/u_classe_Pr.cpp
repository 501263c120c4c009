/*
 * Describes the PR table, which pairs a procedure with a registration code, for its base class.
 */
#include "model/u_classe_Pr.h"

namespace orv {
namespace {

// The left join keeps a row whose code is absent from TU_REGISTRO; its DE_REGISTRO is then NULL.
const std::string kBasePr =
    "SELECT PR.*, R.DE_REGISTRO FROM PR LEFT JOIN TU_REGISTRO R ON R.CD_REGISTRO = PR.CD_REGISTRO";

}  // namespace

TPr::TPr()
    : TEntidade({
          .tabela = "PR",
          .chaves = {"CD_PROCED", "CD_REGISTRO"},
          .nao_gravados = {"DE_REGISTRO"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_REGISTRO", "CD_REGISTRO", 2, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePr},
                  {1, kBasePr + " WHERE PR.CD_PROCED IS NULL"},
                  {2, kBasePr + " WHERE PR.CD_PROCED = :CD_PROCED"},
                  {9, kBasePr}},
      }) {}

}  // namespace orv
