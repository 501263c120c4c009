/*
 * Configures the entity of insurer plans, with its captions, sizes and numbered selects. A plan
 * stores only ID_PROCED; the procedure's code, description and table are joined for reading.
 */
#include "model/u_classe_Planos.h"

namespace orv {
namespace {

// The left join keeps plans without a procedure.
const std::string kBasePlanos =
    "SELECT P.*, PR.CD_PROCED, PR.DE_PROCED, PR.CD_TABELA FROM PLANOS P "
    "LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = P.ID_PROCED ";

// Joined columns are listed too, to have captions and sizes. Entries that stop early leave the
// remaining members at their defaults.
const std::vector<CampoPropriedade> kCamposPlanos = {
    {"CD_CONVENIO", "Convênio", 0, "", true},
    {"CD_PLANO", "Plano", 15, "", true},
    {"DE_PLANO", "Descrição do Plano", 40},
    {"MULT_HOSP", "% Hospital"},
    {"MULT_PROF", "% Profissional"},
    {"MULT_MED", "% Medicamento"},
    {"MULT_MAT", "% Material"},
    {"MULT_SADT", "% SADT"},
    {"MULT_OPM", "% OPM"},
    {"ID_PROCED", "ID Procedimento"},
    {"CD_PROCED", "Cód.Procedimento"},
    {"DE_PROCED", "Descrição Procedimento", 60},
    {"CD_TABELA", "Tabela", 10},
    {"TIPO_DIARIA", "Tipo Diária (D,H)", 1},
};

namespace classe_planos {
std::map<int, std::string> Textos() {
  return {
      {0, kBasePlanos},
      {9, kBasePlanos},
      {1, kBasePlanos + " WHERE P.CD_CONVENIO IS NULL"},
      {2, kBasePlanos + " WHERE P.CD_CONVENIO = :CD_CONVENIO"},
      {3, kBasePlanos + " WHERE P.CD_CONVENIO = :CD_CONVENIO AND P.CD_PLANO = :CD_PLANO"},
  };
}
}  // namespace classe_planos

}  // namespace

// The key takes both columns, so two insurers can use the same plan code.
TPlanos::TPlanos()
    : TEntidade({
          .tabela = "PLANOS",
          .chaves = {"CD_PLANO", "CD_CONVENIO"},
          .nao_gravados = {"CD_PROCED", "DE_PROCED", "CD_TABELA"},
          .campos = kCamposPlanos,
          .sgbds = Sgbds::FbMssql,
          .sql = classe_planos::Textos(),
      }) {}

}  // namespace orv
