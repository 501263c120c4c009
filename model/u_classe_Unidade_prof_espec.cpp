#include "model/u_classe_Unidade_prof_espec.h"

namespace orv {
namespace {

const std::string kJoins =
    "FROM UNIDADE_PROF_ESPEC UPE "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = UPE.CD_UNIDADE "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = UPE.CD_ESPEC "
    "LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = UPE.CD_MEDICO ";

const std::string kBase =
    "SELECT UPE.*, U.NOMEFANTASIA, M.NOME, E.ESPECIFICACAO, E.CD_CBO, C.DE_CBO, CAST(NULL AS VARCHAR(4)) AS AREA_UP " +
    kJoins;

// Professionals without the flag count as active.
const std::string kAtivo = "COALESCE(M.FLG_ATIVO, 'T') = 'T'";

const std::string kJoinsLista =
    "FROM UNIDADE_PROF_ESPEC UPE "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = UPE.CD_ESPEC "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = UPE.CD_MEDICO ";

// The unit's other active professionals, "name - specialty".
std::string Outros(const std::string& colunas) {
  return "SELECT UPE.CD_UNIDADE, UPE.CD_MEDICO, UPE.CD_ESPEC, " + colunas +
         "M.NOME || ' - ' || E.ESPECIFICACAO AS NOME " + kJoinsLista +
         "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO <> :CD_MEDICO AND " + kAtivo + " ORDER BY M.NOME";
}

std::string Lotacoes(const std::string& filtro) {
  return "SELECT UPE.CD_UNIDADE, UPE.CD_MEDICO, UPE.CD_ESPEC, E.CD_CBO, E.CD_TIPOFICHA, E.SEXO, E.IDADE_DE, "
         "E.IDADE_ATE, UPE.CD_MEDICO || '-' || UPE.CD_ESPEC AS CD_LOTACAO, "
         "UPE.CD_MEDICO || '-' || UPE.CD_ESPEC || ' - ' || M.NOME || ' - ' || E.ESPECIFICACAO AS ROTULO " +
         kJoinsLista + "WHERE " + filtro + " ORDER BY M.NOME, E.ESPECIFICACAO";
}

const std::vector<CampoPropriedade> kCampos = {
    {"CD_UNIDADE", "Cód.Unidade", 0, "", true},
    {"CD_MEDICO", "Cód.Profissional", 7, "", true},
    {"CD_ESPEC", "Cód.Especialidade", 3, "", true},
};

}  // namespace

const TUnidade_prof_espec& TUnidade_prof_espec::Classe() {
  static const TUnidade_prof_espec instance;
  return instance;
}

std::string TUnidade_prof_espec::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE UPE.CD_MEDICO IS NULL";
    case 2: return kBase + " WHERE UPE.CD_MEDICO = :CD_MEDICO";
    case 3:
      return "SELECT UPE.CD_UNIDADE, U.NOMEFANTASIA, UPE.CD_MEDICO, E.CD_ESPEC, E.ESPECIFICACAO, E.CD_CBO, "
             "C.DE_CBO, UPE.INE, UPE.AREA, UPE.MICROAREA " +
             kJoins + "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO";
    case 4:
      return "SELECT UPE.*, U.NOMEFANTASIA, E.ESPECIFICACAO, M.NOME, E.CD_CBO, C.DE_CBO, "
             "CAST(NULL AS VARCHAR(4)) AS AREA_UP " +
             kJoins + "WHERE UPE.CD_MEDICO = :CD_MEDICO";
    case 5: return kBase + "WHERE UPE.CD_MEDICO = :CD_MEDICO AND UPE.CD_ESPEC= :CD_ESPEC";
    case 6:
      return kBase + "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO AND UPE.CD_ESPEC= :CD_ESPEC";
    case 7: return "SELECT DISTINCT CD_UNIDADE FROM UNIDADE_PROF_ESPEC WHERE CD_MEDICO = :CD_MEDICO ";
    case 8:
      // Area and micro-area served by another professional too.
      return kBase +
             "WHERE EXISTS (SELECT * FROM UNIDADE_PROF_ESPEC B WHERE B.AREA = UPE.AREA AND "
             "B.MICROAREA = UPE.MICROAREA AND B.CD_MEDICO <> UPE.CD_MEDICO) ";
    case 10:
    case 12:
      // Lotations whose area is none of the unit's family-health areas.
      return "SELECT UPE.*, U.NOMEFANTASIA, M.NOME, E.ESPECIFICACAO, E.CD_CBO, C.DE_CBO, UP.AREA AS AREA_UP " +
             kJoins +
             "LEFT JOIN CADUNI_PSF UP ON UP.CD_UNIDADE = UPE.CD_UNIDADE "
             "WHERE (COALESCE(UPE.AREA, UP.AREA) <> UP.AREA) AND NOT EXISTS (SELECT * FROM CADUNI_PSF "
             "WHERE CD_UNIDADE = UPE.CD_UNIDADE AND AREA = UPE.AREA)";
    case 11: return Outros("");
    case 13: return Outros("E.CD_TIPOFICHA, ");
    case 90: return Lotacoes("UPE.CD_UNIDADE = :CD_UNIDADE AND " + kAtivo);
    case 91: return Lotacoes("UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO");
    case 92:
      return "SELECT UPE.CD_MEDICO, M.NOME, UPE.CD_MEDICO||' - '||M.NOME AS ROTULO FROM UNIDADE_PROF_ESPEC UPE "
             "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = UPE.CD_MEDICO WHERE (UPE.CD_UNIDADE = :CD_UNIDADE) AND "
             "(COALESCE(M.FLG_ATIVO, 'T') = 'T') ORDER BY M.NOME ";
    default: return "";
  }
}

void TUnidade_prof_espec::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                           const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TUnidade_prof_espec::CamposChave() const { return {"CD_UNIDADE", "CD_MEDICO", "CD_ESPEC"}; }

std::vector<std::string> TUnidade_prof_espec::CamposNaoGravados() const {
  return {"NOMEFANTASIA", "NOME", "ESPECIFICACAO", "CD_CBO", "DE_CBO", "AREA_UP"};
}

}  // namespace orv
