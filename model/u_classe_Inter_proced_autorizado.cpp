#include "model/u_classe_Inter_proced_autorizado.h"

namespace orv {
namespace {

const std::string kBase =
    "SELECT PA.*, P.CD_PROCED, P.DE_PROCED, P.CD_TABELA FROM INTER_PROCED_AUTORIZADO PA "
    "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PA.ID_PROCED ";

const std::vector<CampoPropriedade> kCampos = {
    {"ID_INTERNACAO", "ID Internação", 0, "", true},
    {"ID_ITEM", "Ítem", 0, "", true},
    {"ID_PROCED", "ID Procedimento"},
};

}  // namespace

const TInter_proced_autorizado& TInter_proced_autorizado::Classe() {
  static const TInter_proced_autorizado instance;
  return instance;
}

std::string TInter_proced_autorizado::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE PA.ID_INTERNACAO = -1";
    case 2: return kBase + " WHERE PA.ID_INTERNACAO = :ID_INTERNACAO";
    default: return "";
  }
}

void TInter_proced_autorizado::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                                const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TInter_proced_autorizado::CamposChave() const { return {"ID_INTERNACAO", "ID_ITEM"}; }

std::vector<std::string> TInter_proced_autorizado::CamposNaoGravados() const {
  return {"CD_PROCED", "DE_PROCED", "CD_TABELA"};
}

}  // namespace orv
