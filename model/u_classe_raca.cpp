/*
 * Registers the plain single-table SELECTs on RACA with the base entity.
 */
#include "model/u_classe_raca.h"

namespace orv {
namespace {

const std::string kBaseRaca = "SELECT * FROM RACA";

}  // namespace

// Statement 3 adds no wildcard to :RACA; without one in the value, LIKE matches the whole text.
TRaca::TRaca()
    : TEntidade({
          .tabela = "RACA",
          .chaves = {"CD_RACA"},
          .campos = {{"CD_RACA", "Cód.Raça", 2, "", true}, {"RACA", "Raça/Cor", 15}},
          .sql = {{0, kBaseRaca},
                  {9, kBaseRaca},
                  {1, kBaseRaca + " WHERE CD_RACA IS NULL"},
                  {2, kBaseRaca + " WHERE CD_RACA = :CD_RACA"},
                  {3, kBaseRaca + " WHERE RACA LIKE :RACA"}},
      }) {}

}  // namespace orv
