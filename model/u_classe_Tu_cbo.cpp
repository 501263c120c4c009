#include "model/u_classe_Tu_cbo.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM TU_CBO";

}  // namespace

TTu_cbo::TTu_cbo()
    : TEntidade({
          .tabela = "TU_CBO",
          .chaves = {"CD_CBO"},
          .campos = {{"CD_CBO", "CD_CBO", 6, "", true}, {"DE_CBO", "DE_CBO", 100}, {"FLG_ATIVO", "FLG_ATIVO"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBase},
                  {1, kBase + " WHERE CD_CBO = '000000' "},
                  {2, kBase + " WHERE CD_CBO = :CD_CBO"},
                  {3, kBase + " WHERE DE_CBO LIKE :DE_CBO "},
                  {9, kBase}},
      }) {}

}  // namespace orv
