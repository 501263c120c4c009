/*
 * Defines the PRESCRICAO_MODELO entity, the head that the lines in PRESCRICAO_MODELO_ITEM refer to
 * by CD_PRESCRICAO_MODELO. The field list and the texts are built apart, and the constructor only
 * joins them.
 */
#include "model/u_classe_prescricao_modelo.h"

namespace orv {
namespace {

const std::string kBasePrescricaoModelo = "SELECT * FROM PRESCRICAO_MODELO";

// Only the code is marked true, so a model may lack a professional.
const std::vector<CampoPropriedade> kCamposPrescricaoModelo = {
    {"CD_PRESCRICAO_MODELO", "CD_PRESCRICAO_MODELO", 0, "", true},
    {"DE_PRESCRICAO_MODELO", "DE_PRESCRICAO_MODELO", 50},
    {"FLG_MODULO", "FLG_MODULO"},
    {"CD_MEDICO", "CD_MEDICO", 7},
};

namespace classe_prescricao_modelo {
// No text filters by FLG_MODULO or CD_MEDICO; a caller gets all models or one.
std::map<int, std::string> Textos() {
  return {
      {0, kBasePrescricaoModelo},
      {9, kBasePrescricaoModelo},
      {1, kBasePrescricaoModelo + " WHERE CD_PRESCRICAO_MODELO IS NULL"},
      {2, kBasePrescricaoModelo + " WHERE CD_PRESCRICAO_MODELO = :CD_PRESCRICAO_MODELO"},
  };
}
}  // namespace classe_prescricao_modelo

}  // namespace

TPrescricao_modelo::TPrescricao_modelo()
    : TEntidade({
          .tabela = "PRESCRICAO_MODELO",
          .chaves = {"CD_PRESCRICAO_MODELO"},
          .campos = kCamposPrescricaoModelo,
          .sql = classe_prescricao_modelo::Textos(),
      }) {}

}  // namespace orv
