/*
 * Maps the places in TELEFONES_UTEIS to an entity, reading each with the names of its municipality
 * and unit.
 */
#include "model/u_classe_telefones_uteis.h"

namespace orv {
namespace {

// LEFT joins keep a place that has no municipality or unit. The code column exists in both tables,
// hence the O. prefix in filters.
const std::string kBaseTelefonesUteis =
    "SELECT O.*, M.MUNICIPIO, M.UF, U.NOMEFANTASIA FROM TELEFONES_UTEIS O "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = O.CD_MUNICIPIO LEFT JOIN CADUNI U ON U.CD_UNIDADE = O.CD_UNIDADE ";

}  // namespace

// The three joined names are in nao_gravados because they belong to CADMUN and CADUNI. A doubled
// backslash in a mask is one backslash in the string. Statement 99 skips the joins and renames its
// columns to Codigo and Descricao.
TTelefones_uteis::TTelefones_uteis()
    : TEntidade({
          .tabela = "TELEFONES_UTEIS",
          .chaves = {"CONT"},
          .nao_gravados = {"MUNICIPIO", "UF", "NOMEFANTASIA"},
          .campos = {{"CONT", "CONT", 0, "", true},
                     {"LUGAR", "LUGAR", 60},
                     {"TEL", "TEL", 15, "!\\(99\\)#9999-9999;1;_"},
                     {"CD_MUNICIPIO", "CD_MUNICIPIO", 7},
                     {"ENDERECO", "ENDERECO", 60},
                     {"NUMERO", "NUMERO", 5},
                     {"BAIRRO", "BAIRRO", 30},
                     {"CEP", "CEP", 10, "99999\\-999;1;_"},
                     {"FLG_LAB", "FLG_LAB"},
                     {"CONSORCIO_TIPO", "CONSORCIO_TIPO", 10},
                     {"FLG_MOSTRAR_RECIBO_CONSORCIO", "FLG_MOSTRAR_RECIBO_CONSORCIO"},
                     {"VLR_COTA_MENSAL", "Valor Cota Mensal"}},
          .sql = {{0, kBaseTelefonesUteis},
                  {9, kBaseTelefonesUteis},
                  {1, kBaseTelefonesUteis + " WHERE O.CONT IS NULL"},
                  {2, kBaseTelefonesUteis + " WHERE O.CONT = :CONT"},
                  // Code and description list.
                  {99, "SELECT CONT Codigo, LUGAR Descricao FROM TELEFONES_UTEIS WHERE CONT IS NOT NULL "}},
      }) {}

}  // namespace orv
