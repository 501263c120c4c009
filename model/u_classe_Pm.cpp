/*
 * Configures the entity of procedure and modality pairs, whose modality description is joined for
 * reading and not written.
 */
#include "model/u_classe_Pm.h"

namespace orv {
namespace {

const std::string kBasePm =
    "SELECT PM.*, M.DE_MODALIDADE FROM PM LEFT JOIN TU_MODALIDADE M ON M.CD_MODALIDADE = PM.CD_MODALIDADE";

}  // namespace

// Text 1 seeks a null CD_PROCED, a required key column, so it finds no properly keyed row.
TPm::TPm()
    : TEntidade({
          .tabela = "PM",
          .chaves = {"CD_PROCED", "CD_MODALIDADE"},
          .nao_gravados = {"DE_MODALIDADE"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_MODALIDADE", "CD_MODALIDADE", 2, "", true}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBasePm},
                  {1, kBasePm + " WHERE PM.CD_PROCED IS NULL"},
                  {2, kBasePm + " WHERE PM.CD_PROCED = :CD_PROCED"},
                  {9, kBasePm}},
      }) {}

}  // namespace orv
