/*
 * Defines the PRESCRICAO_MODELO_ITEM entity, read with the descriptions of its product, service
 * and way of application. Its texts narrow from all lines to one model and then to one line of it,
 * each adding to the fragment before. The constructor hands them to TEntidade with the two-part
 * key.
 */
#include "model/u_classe_prescricao_modelo_item.h"

namespace orv {
namespace {

// A line names a product or a service: the description is the product's, else the service's.
const std::string kBasePrescricaoModeloItem =
    "SELECT I.*, CASE WHEN I.CADPRO IS NOT NULL THEN P.DISC1 ELSE S.DE_SERVICO END AS DISC1, P.UNID1, "
    "A.DE_APLICACAO FROM PRESCRICAO_MODELO_ITEM I "
    "LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO "
    "LEFT JOIN CADSERVICO S ON S.CD_SERVICO = I.CD_SERVICO "
    "LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = I.CD_APLICACAO ";

// The column has no alias, so it must exist in only one of the joined tables or the query becomes
// ambiguous. The closing space lets text 3 add its AND.
const std::string kDoModelo = " WHERE CD_PRESCRICAO_MODELO = :CD_PRESCRICAO_MODELO ";

const std::vector<CampoPropriedade> kCamposPrescricaoModeloItem = {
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

namespace classe_prescricao_modelo_item {
// The lines of a model come in no fixed order, as text 2 has no ORDER BY.
std::map<int, std::string> Textos() {
  return {
      {0, kBasePrescricaoModeloItem},
      {9, kBasePrescricaoModeloItem},
      {1, kBasePrescricaoModeloItem + " WHERE CD_PRESCRICAO_MODELO IS NULL "},
      {2, kBasePrescricaoModeloItem + kDoModelo},
      {3, kBasePrescricaoModeloItem + kDoModelo + "AND CD_PRESCRICAO_ITEM = :CD_PRESCRICAO_ITEM "},
  };
}
}  // namespace classe_prescricao_modelo_item

}  // namespace

// DISC1 is computed and UNID1 and DE_APLICACAO come from joins, so none of them is saved. UNID1 is
// null on a service line, which has no product to take it from.
TPrescricao_modelo_item::TPrescricao_modelo_item()
    : TEntidade({
          .tabela = "PRESCRICAO_MODELO_ITEM",
          .chaves = {"CD_PRESCRICAO_ITEM", "CD_PRESCRICAO_MODELO"},
          .nao_gravados = {"DISC1", "UNID1", "DE_APLICACAO"},
          .campos = kCamposPrescricaoModeloItem,
          .sql = classe_prescricao_modelo_item::Textos(),
      }) {}

}  // namespace orv
