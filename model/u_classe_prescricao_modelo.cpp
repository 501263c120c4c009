#include "model/u_classe_prescricao_modelo.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM PRESCRICAO_MODELO";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_PRESCRICAO_MODELO", "CD_PRESCRICAO_MODELO", 0, "", true},
    {"DE_PRESCRICAO_MODELO", "DE_PRESCRICAO_MODELO", 50},
    {"FLG_MODULO", "FLG_MODULO"},
    {"CD_MEDICO", "CD_MEDICO", 7},
};

}  // namespace

const TPrescricao_modelo& TPrescricao_modelo::Classe() {
  static const TPrescricao_modelo instance;
  return instance;
}

std::string TPrescricao_modelo::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE CD_PRESCRICAO_MODELO IS NULL";
    case 2: return kBase + " WHERE CD_PRESCRICAO_MODELO = :CD_PRESCRICAO_MODELO";
    default: return "";
  }
}

void TPrescricao_modelo::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                          const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TPrescricao_modelo::CamposChave() const { return {"CD_PRESCRICAO_MODELO"}; }

std::vector<std::string> TPrescricao_modelo::CamposNaoGravados() const { return {}; }

}  // namespace orv
