/*
 * Describes CADUNI_INE to TEntidade as a table keyed by team and unit together.
 */
#include "model/u_classe_caduni_ine.h"

namespace orv {
namespace {

const std::string kBaseCaduniIne = "SELECT * FROM CADUNI_INE ";

}  // namespace

// Index 2 needs both key columns, while index 3 takes the unit alone and lists its teams. AREA is
// an ordinary column here, so two teams of a unit may share one.
TCaduni_ine::TCaduni_ine()
    : TEntidade({
          .tabela = "CADUNI_INE",
          .chaves = {"INE", "CD_UNIDADE"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"INE", "INE", 10, "", true},
                     {"AREA", "AREA", 4},
                     {"DE_EQUIPE", "DE_EQUIPE", 60},
                     {"SG_EQUIPE", "SG_EQUIPE", 10}},
          .sql = {{0, kBaseCaduniIne},
                  {9, kBaseCaduniIne},
                  {1, kBaseCaduniIne + " WHERE CD_UNIDADE = -1"},
                  {2, kBaseCaduniIne + " WHERE CD_UNIDADE = :CD_UNIDADE AND INE = :INE "},
                  {3, kBaseCaduniIne + " WHERE CD_UNIDADE = :CD_UNIDADE "}},
      }) {}

}  // namespace orv
