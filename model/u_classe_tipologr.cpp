#include "model/u_classe_tipologr.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM TIPOLOGR";

}  // namespace

TTipologr::TTipologr()
    : TEntidade({
          .tabela = "TIPOLOGR",
          .chaves = {"CD_TIPOLOGR"},
          .campos = {{"CD_TIPOLOGR", "CD_TIPOLOGR", 0, "", true}, {"TIPO", "TIPO", 20}},
          .sql = {{0, kBase},
                  {9, kBase},
                  {1, kBase + " WHERE CD_TIPOLOGR IS NULL"},
                  {2, kBase + " WHERE CD_TIPOLOGR = :CD_TIPOLOGR"}},
      }) {}

}  // namespace orv
