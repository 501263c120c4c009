#include "model/u_classe_caduni_ine.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM CADUNI_INE ";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
    {"INE", "INE", 10, "", true},
    {"AREA", "AREA", 4},
    {"DE_EQUIPE", "DE_EQUIPE", 60},
    {"SG_EQUIPE", "SG_EQUIPE", 10},
};

}  // namespace

const TCaduni_ine& TCaduni_ine::Classe() {
  static const TCaduni_ine instance;
  return instance;
}

std::string TCaduni_ine::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE CD_UNIDADE = -1";
    case 2: return kBase + " WHERE CD_UNIDADE = :CD_UNIDADE AND INE = :INE ";
    case 3: return kBase + " WHERE CD_UNIDADE = :CD_UNIDADE ";
    default: return "";
  }
}

void TCaduni_ine::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                   const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TCaduni_ine::CamposChave() const { return {"INE", "CD_UNIDADE"}; }

}  // namespace orv
