#include "model/u_classe_caduni_habilitacao.h"

namespace orv {
namespace {

const std::string kBase =
    "SELECT CH.*, H.DE_HABILITACAO FROM CADUNI_HABILITACAO CH "
    "LEFT JOIN TU_HABILITACAO H ON H.CD_HABILITACAO = CH.CD_HABILITACAO ";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
    {"CD_HABILITACAO", "CD_HABILITACAO", 4, "", true},
};

}  // namespace

const TCaduni_habilitacao& TCaduni_habilitacao::Classe() {
  static const TCaduni_habilitacao instance;
  return instance;
}

std::string TCaduni_habilitacao::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE CH.CD_UNIDADE IS NULL";
    case 2: return kBase + " WHERE CH.CD_UNIDADE = :CD_UNIDADE";
    case 3: return kBase + " WHERE CH.CD_UNIDADE = :CD_UNIDADE AND CH.CD_HABILITACAO = :CD_HABILITACAO ";
    default: return "";
  }
}

void TCaduni_habilitacao::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                           const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TCaduni_habilitacao::CamposChave() const { return {"CD_HABILITACAO", "CD_UNIDADE"}; }

std::vector<std::string> TCaduni_habilitacao::CamposNaoGravados() const { return {"DE_HABILITACAO"}; }

}  // namespace orv
