#include "model/u_classe_Unidade_prof.h"

namespace orv {
namespace {

const std::string kFrom = "FROM UNIDADE_PROF PU LEFT JOIN CADUNI U ON U.CD_UNIDADE = PU.CD_UNIDADE ";
const std::string kBase = "SELECT PU.*, U.NOMEFANTASIA " + kFrom;
const std::string kDaUnidade = " WHERE PU.CD_MEDICO = :CD_MEDICO AND PU.CD_UNIDADE = :CD_UNIDADE ";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_UNIDADE", "Cód.Unidade", 0, "", true},
    {"CD_MEDICO", "Cód.Profissional", 7, "", true},
};

}  // namespace

const TUnidade_prof& TUnidade_prof::Classe() {
  static const TUnidade_prof instance;
  return instance;
}

std::string TUnidade_prof::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE PU.CD_MEDICO IS NULL";
    case 2: return kBase + " WHERE PU.CD_MEDICO = :CD_MEDICO";
    case 3: return kBase + kDaUnidade;
    case 4:
      // With the highest team code among the professional's lotations in the unit.
      return "SELECT PU.*, U.NOMEFANTASIA, (SELECT FIRST 1 UPE.INE FROM UNIDADE_PROF_ESPEC UPE "
             "WHERE UPE.CD_MEDICO = PU.CD_MEDICO AND UPE.CD_UNIDADE = PU.CD_UNIDADE ORDER BY UPE.INE DESC) " +
             kFrom + kDaUnidade;
    case 5:
      // The unit's other professionals.
      return "SELECT MU.CD_UNIDADE, MU.CD_MEDICO, M.NOME FROM UNIDADE_PROF MU "
             "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = MU.CD_MEDICO "
             "WHERE MU.CD_UNIDADE = :CD_UNIDADE AND MU.CD_MEDICO <> :CD_MEDICO ";
    default: return "";
  }
}

void TUnidade_prof::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                     const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TUnidade_prof::CamposChave() const { return {"CD_UNIDADE", "CD_MEDICO"}; }

std::vector<std::string> TUnidade_prof::CamposNaoGravados() const { return {"NOMEFANTASIA"}; }

}  // namespace orv
