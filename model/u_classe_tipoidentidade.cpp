/*
 * Maps the TIPOIDENTIDADE lookup table to an entity with a code, a description and four queries.
 */
#include "model/u_classe_tipoidentidade.h"

namespace orv {
namespace {

const std::string kBaseTipoidentidade = "SELECT * FROM TIPOIDENTIDADE";

}  // namespace

// No nao_gravados is given, since SELECT * on a single table brings in no column from elsewhere.
TTipoidentidade::TTipoidentidade()
    : TEntidade({
          .tabela = "TIPOIDENTIDADE",
          .chaves = {"CD_TIPOIDENT"},
          .campos = {{"CD_TIPOIDENT", "CD_TIPOIDENT", 2, "", true}, {"TIPO", "TIPO", 70}},
          .sql = {{0, kBaseTipoidentidade},
                  {9, kBaseTipoidentidade},
                  {1, kBaseTipoidentidade + " WHERE CD_TIPOIDENT IS NULL"},
                  {2, kBaseTipoidentidade + " WHERE CD_TIPOIDENT = :CD_TIPOIDENT"}},
      }) {}

}  // namespace orv
