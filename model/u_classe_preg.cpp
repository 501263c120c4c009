#include "model/u_classe_preg.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM PREG";

}  // namespace

TPreg::TPreg()
    : TEntidade({
          .tabela = "PREG",
          .chaves = {"CD_PROCED", "CD_REGRA"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true}, {"CD_REGRA", "CD_REGRA", 4, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBase},
                  {1, kBase + " WHERE CD_PROCED IS NULL"},
                  {2, kBase + " WHERE CD_PROCED = :CD_PROCED AND CD_REGRA = :CD_REGRA"},
                  {9, kBase}},
      }) {}

}  // namespace orv
