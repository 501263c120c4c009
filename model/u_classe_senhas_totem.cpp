/*
 * Maps the kiosk buttons in SENHAS_TOTEM to an entity with a three-column key and four plain
 * queries on the one table.
 */
#include "model/u_classe_senhas_totem.h"

namespace orv {
namespace {

const std::string kBaseSenhasTotem = "SELECT * FROM SENHAS_TOTEM";

}  // namespace

// Statement 2 filters by CD_GERADOR alone, so it returns all the buttons of one generator; a
// single button also needs SG_PREFIXO and CD_ORDEM.
TSenhas_totem::TSenhas_totem()
    : TEntidade({
          .tabela = "SENHAS_TOTEM",
          .chaves = {"SG_PREFIXO", "CD_ORDEM", "CD_GERADOR"},
          .campos = {{"CD_GERADOR", "CD_GERADOR", 20, "", true},
                     {"CD_ORDEM", "CD_ORDEM", 0, "", true},
                     {"DE_BOTAO", "DE_BOTAO", 50, "", true},
                     {"FG_PREFERENCIAL", "FG_PREFERENCIAL", 0, "", true},
                     {"SG_PREFIXO", "SG_PREFIXO", 3, "", true},
                     {"CR_BOTAO", "CR_BOTAO", 20},
                     {"TM_BOTAO_FONTE", "TM_BOTAO_FONTE"},
                     {"DE_HTML", "DE_HTML", 1000}},
          .sql = {{0, kBaseSenhasTotem},
                  {9, kBaseSenhasTotem},
                  {1, kBaseSenhasTotem + " WHERE CD_GERADOR IS NULL"},
                  {2, kBaseSenhasTotem + " WHERE CD_GERADOR = :CD_GERADOR"}},
      }) {}

}  // namespace orv
