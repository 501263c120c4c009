#include "model/u_classe_Proced_sia.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM PROCED_SIA";

}  // namespace

TProced_sia::TProced_sia()
    : TEntidade({
          .tabela = "PROCED_SIA",
          .chaves = {"ID_PROCED"},
          .campos = {{"ID_PROCED", "ID", 0, "", true}, {"TIPOPAB", "PAB"}, {"VALOR_PAR", "Valor Particular"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBase},
                  {1, kBase + " WHERE ID_PROCED IS NULL"},
                  {2, kBase + " WHERE ID_PROCED = :ID_PROCED"},
                  {9, kBase}},
      }) {}

}  // namespace orv
