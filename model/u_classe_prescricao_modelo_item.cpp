#include "model/u_classe_prescricao_modelo_item.h"

namespace orv {
namespace {

// A line names a product or a service: the description is the product's, else the service's.
const std::string kBase =
    "SELECT I.*, CASE WHEN I.CADPRO IS NOT NULL THEN P.DISC1 ELSE S.DE_SERVICO END AS DISC1, P.UNID1, "
    "A.DE_APLICACAO FROM PRESCRICAO_MODELO_ITEM I "
    "LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO "
    "LEFT JOIN CADSERVICO S ON S.CD_SERVICO = I.CD_SERVICO "
    "LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = I.CD_APLICACAO ";

const std::string kDoModelo = " WHERE CD_PRESCRICAO_MODELO = :CD_PRESCRICAO_MODELO ";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_PRESCRICAO_MODELO", "CD_PRESCRICAO_MODELO", 0, "", true},
    {"CD_PRESCRICAO_ITEM", "CD_PRESCRICAO_ITEM", 0, "", true},
    {"CADPRO", "CADPRO", 11},
    {"ID_PROCED", "ID_PROCED"},
    {"CD_SERVICO", "CD_SERVICO"},
    {"QUANTIDADE", "QUANTIDADE"},
    {"UNIDADE", "UNIDADE", 10},
    {"REPETIR", "REPETIR"},
    {"REPETIR_INTERVALO", "REPETIR_INTERVALO"},
    {"REPETIR_INTERVALOR_TIPO", "REPETIR_INTERVALOR_TIPO"},
};

}  // namespace

const TPrescricao_modelo_item& TPrescricao_modelo_item::Classe() {
  static const TPrescricao_modelo_item instance;
  return instance;
}

std::string TPrescricao_modelo_item::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE CD_PRESCRICAO_MODELO IS NULL ";
    case 2: return kBase + kDoModelo;
    case 3: return kBase + kDoModelo + "AND CD_PRESCRICAO_ITEM = :CD_PRESCRICAO_ITEM ";
    default: return "";
  }
}

void TPrescricao_modelo_item::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                               const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TPrescricao_modelo_item::CamposChave() const {
  return {"CD_PRESCRICAO_ITEM", "CD_PRESCRICAO_MODELO"};
}

std::vector<std::string> TPrescricao_modelo_item::CamposNaoGravados() const {
  return {"DISC1", "UNID1", "DE_APLICACAO"};
}

}  // namespace orv
