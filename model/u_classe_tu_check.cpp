/*
 * Maps the pairs of procedure and check in TU_CHECK to an entity, adding the text of each rule.
 */
#include "model/u_classe_tu_check.h"

namespace orv {
namespace {

// CD_CHECK is matched to the rule's CD_REGRA; a check without a rule stays, with DE_REGRA null.
const std::string kBaseTuCheck =
    "SELECT TC.*, R.DE_REGRA FROM TU_CHECK TC LEFT JOIN TU_CHECK_REGRA R ON R.CD_REGRA = TC.CD_CHECK";

}  // namespace

// Statement 2 returns all the checks of a procedure; 3 binds the full key for a single one.
TTu_check::TTu_check()
    : TEntidade({
          .tabela = "TU_CHECK",
          .chaves = {"CD_PROCED", "CD_CHECK"},
          .campos = {{"CD_PROCED", "CD_PROCED", 10, "", true}, {"CD_CHECK", "CD_CHECK", 0, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuCheck},
                  {1, kBaseTuCheck + " WHERE TC.CD_PROCED IS NULL"},
                  {2, kBaseTuCheck + " WHERE TC.CD_PROCED = :CD_PROCED"},
                  {3, kBaseTuCheck + " WHERE TC.CD_PROCED = :CD_PROCED AND TC.CD_CHECK = :CD_CHECK"},
                  {9, kBaseTuCheck}},
      }) {}

}  // namespace orv
