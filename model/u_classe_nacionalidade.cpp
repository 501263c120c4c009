/*
 * Defines the NACIONALIDADE entity over a single table with no joins, giving TEntidade its key,
 * its two fields and four SELECTs.
 */
#include "model/u_classe_nacionalidade.h"

namespace orv {
namespace {

const std::string kBaseNacionalidade = "SELECT * FROM NACIONALIDADE";

}  // namespace

// Texts 0 and 9 are the same full listing, while text 2 finds one row by its code.
TNacionalidade::TNacionalidade()
    : TEntidade({
          .tabela = "NACIONALIDADE",
          .chaves = {"CD_NACIONALIDADE"},
          .campos = {{"CD_NACIONALIDADE", "Cód.Nacionalidade", 3, "", true}, {"DESCRICAO", "Nacionalidade", 60}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseNacionalidade},
                  {9, kBaseNacionalidade},
                  {1, kBaseNacionalidade + " WHERE CD_NACIONALIDADE IS NULL"},
                  {2, kBaseNacionalidade + " WHERE CD_NACIONALIDADE = :CD_NACIONALIDADE"}},
      }) {}

}  // namespace orv
