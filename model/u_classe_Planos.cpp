#include "model/u_classe_Planos.h"

namespace orv {
namespace {

const std::string kBase =
    "SELECT P.*, PR.CD_PROCED, PR.DE_PROCED, PR.CD_TABELA FROM PLANOS P "
    "LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = P.ID_PROCED ";

const std::vector<CampoPropriedade> kCampos = {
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

}  // namespace

const TPlanos& TPlanos::Classe() {
  static const TPlanos instance;
  return instance;
}

// The same texts for Firebird and SQL Server.
std::string TPlanos::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB" && SGBD != "MSSQL") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE P.CD_CONVENIO IS NULL";
    case 2: return kBase + " WHERE P.CD_CONVENIO = :CD_CONVENIO";
    case 3: return kBase + " WHERE P.CD_CONVENIO = :CD_CONVENIO AND P.CD_PLANO = :CD_PLANO";
    default: return "";
  }
}

void TPlanos::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                               const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TPlanos::CamposChave() const { return {"CD_PLANO", "CD_CONVENIO"}; }

std::vector<std::string> TPlanos::CamposNaoGravados() const { return {"CD_PROCED", "DE_PROCED", "CD_TABELA"}; }

}  // namespace orv
