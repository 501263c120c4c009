/*
 * Defines the MEDICO_CONVENIO entity, whose numbered SELECTs run from all rows down to one
 * professional at one insurer. Textos builds the map of texts and the constructor hands it to
 * TEntidade with the key and the field list.
 */
#include "model/u_classe_medico_convenio.h"

namespace orv {
namespace {

const std::string kBaseMedicoConvenio =
    "SELECT MC.*, C.NOME FROM MEDICO_CONVENIO MC LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = MC.CD_CONVENIO ";
const std::string kMedicoConvenio = " WHERE MC.CD_MEDICO = :CD_MEDICO AND MC.CD_CONVENIO = :CD_CONVENIO";

namespace classe_medico_convenio {
// Text 4 narrows text 3 to rows whose FLG_HONORARIO is 'S', so a row with a null flag is left out
// too.
std::map<int, std::string> Textos() {
  return {
      {0, kBaseMedicoConvenio},
      {9, kBaseMedicoConvenio},
      {1, kBaseMedicoConvenio + " WHERE MC.CD_MEDICO IS NULL"},
      {2, kBaseMedicoConvenio + " WHERE MC.CD_MEDICO = :CD_MEDICO"},
      {3, kBaseMedicoConvenio + kMedicoConvenio},
      {4, kBaseMedicoConvenio + kMedicoConvenio + " AND MC.FLG_HONORARIO = 'S'"},
  };
}
}  // namespace classe_medico_convenio

}  // namespace

TMedico_convenio::TMedico_convenio()
    : TEntidade({
          .tabela = "MEDICO_CONVENIO",
          .chaves = {"CD_CONVENIO", "CD_MEDICO"},
          .nao_gravados = {"NOME"},
          .campos = {{"CD_MEDICO", "Cód.Profissional", 7}, {"CD_CONVENIO", "Cód.Convênio"}},
          .sql = classe_medico_convenio::Textos(),
      }) {}

}  // namespace orv
