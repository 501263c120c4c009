#include "model/u_classe_raca.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM RACA";

}  // namespace

TRaca::TRaca()
    : TEntidade({
          .tabela = "RACA",
          .chaves = {"CD_RACA"},
          .campos = {{"CD_RACA", "Cód.Raça", 2, "", true}, {"RACA", "Raça/Cor", 15}},
          .sql = {{0, kBase},
                  {9, kBase},
                  {1, kBase + " WHERE CD_RACA IS NULL"},
                  {2, kBase + " WHERE CD_RACA = :CD_RACA"},
                  {3, kBase + " WHERE RACA LIKE :RACA"}},
      }) {}

}  // namespace orv
