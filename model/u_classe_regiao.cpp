/*
 * Reads neighbourhoods with their municipality's name and state, and registers the statements with
 * the base entity.
 */
#include "model/u_classe_regiao.h"

namespace orv {
namespace {

// The left join keeps a neighbourhood whose municipality is missing.
const std::string kBaseRegiao =
    "SELECT B.*, M.MUNICIPIO, M.UF FROM REGIAO B LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = B.CD_MUNICIPIO";

}  // namespace

// Statement 4 searches by name inside one municipality, since the same name may occur in several.
TRegiao::TRegiao()
    : TEntidade({
          .tabela = "REGIAO",
          .chaves = {"CD_BAIRRO"},
          .nao_gravados = {"MUNICIPIO", "UF"},
          .campos = {{"CD_BAIRRO", "Cód.Bairro", 5, "", true}, {"DESCRICAO", "Bairro", 60}},
          .sql = {{0, kBaseRegiao},
                  {9, kBaseRegiao},
                  {1, kBaseRegiao + " WHERE B.CD_BAIRRO IS NULL"},
                  {2, kBaseRegiao + " WHERE B.CD_BAIRRO = :CD_BAIRRO"},
                  {3, kBaseRegiao + " WHERE B.CD_MUNICIPIO = :CD_MUNICIPIO"},
                  {4, kBaseRegiao + " WHERE B.DESCRICAO LIKE :DESCRICAO AND B.CD_MUNICIPIO = :CD_MUNICIPIO"}},
      }) {}

}  // namespace orv
