#include "model/u_classe_tipoidentidade.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM TIPOIDENTIDADE";

}  // namespace

TTipoidentidade::TTipoidentidade()
    : TEntidade({
          .tabela = "TIPOIDENTIDADE",
          .chaves = {"CD_TIPOIDENT"},
          .campos = {{"CD_TIPOIDENT", "CD_TIPOIDENT", 2, "", true}, {"TIPO", "TIPO", 70}},
          .sql = {{0, kBase},
                  {9, kBase},
                  {1, kBase + " WHERE CD_TIPOIDENT IS NULL"},
                  {2, kBase + " WHERE CD_TIPOIDENT = :CD_TIPOIDENT"}},
      }) {}

}  // namespace orv
