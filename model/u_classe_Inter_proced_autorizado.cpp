/*
 * Describes the INTER_PROCED_AUTORIZADO table to the TEntidade base, with SELECT texts that add
 * the procedure's code, description and table to each line.
 */
#include "model/u_classe_Inter_proced_autorizado.h"

namespace orv {
namespace {

// The left join keeps a line whose ID_PROCED is empty or unknown, with null procedure columns.
const std::string kBaseInterProcedAutorizado =
    "SELECT PA.*, P.CD_PROCED, P.DE_PROCED, P.CD_TABELA FROM INTER_PROCED_AUTORIZADO PA "
    "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PA.ID_PROCED ";

const std::vector<CampoPropriedade> kCamposInterProcedAutorizado = {
    {"ID_INTERNACAO", "ID Internação", 0, "", true},
    {"ID_ITEM", "Ítem", 0, "", true},
    {"ID_PROCED", "ID Procedimento"},
};

namespace classe_inter_proced_autorizado {
std::map<int, std::string> Textos() {
  // Number 2 filters on the admission alone, half of the key, and therefore returns all its items,
  // in no set order.
  return {
      {0, kBaseInterProcedAutorizado},
      {9, kBaseInterProcedAutorizado},
      {1, kBaseInterProcedAutorizado + " WHERE PA.ID_INTERNACAO = -1"},
      {2, kBaseInterProcedAutorizado + " WHERE PA.ID_INTERNACAO = :ID_INTERNACAO"},
  };
}
}  // namespace classe_inter_proced_autorizado

}  // namespace

// The unwritten names are the three columns taken from PROCEDIMENTO.
TInter_proced_autorizado::TInter_proced_autorizado()
    : TEntidade({
          .tabela = "INTER_PROCED_AUTORIZADO",
          .chaves = {"ID_INTERNACAO", "ID_ITEM"},
          .nao_gravados = {"CD_PROCED", "DE_PROCED", "CD_TABELA"},
          .campos = kCamposInterProcedAutorizado,
          .sql = classe_inter_proced_autorizado::Textos(),
      }) {}

}  // namespace orv
