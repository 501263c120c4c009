/*
 * Maps the TU_MODALIDADE lookup table to an entity that reads all modalities or one by its code.
 */
#include "model/u_classe_tu_modalidade.h"

namespace orv {
namespace {

const std::string kBaseTuModalidade = "SELECT * FROM TU_MODALIDADE";

}  // namespace

// No statement filters on STATUS_MODALIDADE, so lists include modalities of every status and
// callers must check it themselves.
TTu_modalidade::TTu_modalidade()
    : TEntidade({
          .tabela = "TU_MODALIDADE",
          .chaves = {"CD_MODALIDADE"},
          .campos = {{"CD_MODALIDADE", "CD_MODALIDADE", 2},
                     {"DE_MODALIDADE", "DE_MODALIDADE", 30},
                     {"STATUS_MODALIDADE", "STATUS_MODALIDADE"}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuModalidade},
                  {1, kBaseTuModalidade + " WHERE CD_MODALIDADE IS NULL"},
                  {2, kBaseTuModalidade + " WHERE CD_MODALIDADE = :CD_MODALIDADE"},
                  {9, kBaseTuModalidade}},
      }) {}

}  // namespace orv
