/*
 * Defines the PR_CIH entity, whose SELECTs add a readable label for the register code.
 */
#include "model/u_classe_pr_cih.h"

namespace orv {
namespace {

// Only '01' reads as CIH-C; any other code, and also null, falls to CIH-I.
const std::string kBasePrCih =
    "SELECT PRC.*, CASE WHEN PRC.CD_REGISTRO = '01' THEN 'CIH-C' ELSE 'CIH-I' END AS DE_REGISTRO "
    "FROM PR_CIH PRC ";

}  // namespace

// The key includes CD_REGISTRO, so text 2 can return several rows for one procedure.
TPr_cih::TPr_cih()
    : TEntidade({
          .tabela = "PR_CIH",
          .chaves = {"CD_REGISTRO", "CD_PROCED"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_REGISTRO", "CD_REGISTRO", 2, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePrCih},
                  {1, kBasePrCih + " WHERE PRC.CD_PROCED IS NULL"},
                  {2, kBasePrCih + " WHERE PRC.CD_PROCED = :CD_PROCED"},
                  {9, kBasePrCih}},
      }) {}

}  // namespace orv
