#include "model/u_classe_cih.h"

namespace orv {
namespace {

const std::string kBase = "SELECT C.* FROM CIH C ";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_CIH", "CD_CIH", 0, "", true},
    {"APRESENTACAO", "APRESENTACAO", 7, "!99/9999;1;_"},
    {"ID_INTERNACAO", "ID_INTERNACAO"},
    {"CD_UNIDADE_FICHA", "CD_UNIDADE_FICHA"},
    {"NFICHA", "NFICHA"},
    {"CD_UNIDADE_SADT", "CD_UNIDADE_SADT"},
    {"NSADT", "NSADT"},
};

}  // namespace

const TCih& TCih::Classe() {
  static const TCih instance;
  return instance;
}

std::string TCih::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE C.CD_CIH IS NULL";
    case 2: return kBase + " WHERE C.CD_CIH = :CD_CIH";
    case 3: return kBase + " WHERE C.ID_INTERNACAO = :ID_INTERNACAO";
    case 4: return kBase + " WHERE C.CD_UNIDADE_FICHA = :CD_UNIDADE AND C.NFICHA = :NFICHA";
    case 5: return kBase + " WHERE C.CD_UNIDADE_SADT = :CD_UNIDADE AND C.NSADT = :NSADT";
    default: return "";
  }
}

void TCih::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                            const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TCih::CamposChave() const { return {"CD_CIH"}; }

std::vector<std::string> TCih::CamposNaoGravados() const { return {}; }

}  // namespace orv
