/*
 * Describes the TU_CBO table of occupation codes and names, with its SELECT texts.
 */
#include "model/u_classe_Tu_cbo.h"

namespace orv {
namespace {

const std::string kBaseTuCbo = "SELECT * FROM TU_CBO";

}  // namespace

// Text 3 searches by description; the bound value must contain the wildcards for a partial match.
TTu_cbo::TTu_cbo()
    : TEntidade({
          .tabela = "TU_CBO",
          .chaves = {"CD_CBO"},
          .campos = {{"CD_CBO", "CD_CBO", 6, "", true}, {"DE_CBO", "DE_CBO", 100}, {"FLG_ATIVO", "FLG_ATIVO"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseTuCbo},
                  {1, kBaseTuCbo + " WHERE CD_CBO = '000000' "},
                  {2, kBaseTuCbo + " WHERE CD_CBO = :CD_CBO"},
                  {3, kBaseTuCbo + " WHERE DE_CBO LIKE :DE_CBO "},
                  {9, kBaseTuCbo}},
      }) {}

}  // namespace orv
