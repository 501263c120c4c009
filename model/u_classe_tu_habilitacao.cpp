/*
 * Maps the TU_HABILITACAO lookup table to an entity that reads all enablements or one by its code.
 */
#include "model/u_classe_tu_habilitacao.h"

namespace orv {
namespace {

const std::string kBaseTuHabilitacao = "SELECT * FROM TU_HABILITACAO";

}  // namespace

// The statements are found by their number, not their position, so 9 can stand last here.
TTu_habilitacao::TTu_habilitacao()
    : TEntidade({
          .tabela = "TU_HABILITACAO",
          .chaves = {"CD_HABILITACAO"},
          .campos = {{"CD_HABILITACAO", "CD_HABILITACAO", 4, "", true}, {"DE_HABILITACAO", "DE_HABILITACAO", 150}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuHabilitacao},
                  {1, kBaseTuHabilitacao + " WHERE CD_HABILITACAO IS NULL"},
                  {2, kBaseTuHabilitacao + " WHERE CD_HABILITACAO = :CD_HABILITACAO"},
                  {9, kBaseTuHabilitacao}},
      }) {}

}  // namespace orv
