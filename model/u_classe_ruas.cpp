/*
 * Reads streets with the names of their type, neighbourhood and municipality, and registers the
 * statements with the base entity.
 */
#include "model/u_classe_ruas.h"

namespace orv {
namespace {

// The municipality is joined through the street's own code, not the neighbourhood's, so it appears
// even when CD_BAIRRO is empty.
const std::string kBaseRuas =
    "SELECT R.*, T.TIPO, B.DESCRICAO AS BAIRRO, M.MUNICIPIO, M.UF FROM RUAS R "
    "LEFT JOIN TIPOLOGR T ON T.CD_TIPOLOGR = R.CD_TIPOLOGR "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = R.CD_BAIRRO "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = R.CD_MUNICIPIO";

}  // namespace

// The four joined names are in nao_gravados. The doubled backslash in the CEP mask puts a single
// one into the text.
TRuas::TRuas()
    : TEntidade({
          .tabela = "RUAS",
          .chaves = {"CD_LOGRADOURO"},
          .nao_gravados = {"TIPO", "BAIRRO", "MUNICIPIO", "UF"},
          .campos = {{"CD_LOGRADOURO", "CD_LOGRADOURO", 0, "", true},
                     {"CD_TIPOLOGR", "CD_TIPOLOGR", 0, "", true},
                     {"NOME", "NOME", 50},
                     {"CD_BAIRRO", "CD_BAIRRO", 5},
                     {"CEP", "CEP", 10, "99999\\-999;1;_"},
                     {"NR_INI", "NR_INI"},
                     {"NR_FIM", "NR_FIM"},
                     {"CD_MUNICIPIO", "CD_MUNICIPIO", 7}},
          .sql = {{0, kBaseRuas},
                  {9, kBaseRuas},
                  {1, kBaseRuas + " WHERE R.CD_LOGRADOURO IS NULL"},
                  {2, kBaseRuas + " WHERE R.CD_LOGRADOURO = :CD_LOGRADOURO"}},
      }) {}

}  // namespace orv
