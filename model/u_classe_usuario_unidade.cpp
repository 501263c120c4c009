#include "model/u_classe_usuario_unidade.h"

namespace orv {
namespace {

const std::string kBase =
    "SELECT UU.CODIGO, UU.CD_UNIDADE, UN.NOMEFANTASIA FROM USUARIO_UNIDADE UU "
    "LEFT JOIN CADUNI UN ON UN.CD_UNIDADE = UU.CD_UNIDADE";

const std::vector<CampoPropriedade> kCampos = {
    {"CODIGO", "Cód.Usuário", 0, "", true, "O Código do Usuário é obrigatório!", "0"},
    {"CD_UNIDADE", "Cód.Unidade", 0, "", true, "O Código da Unidade é obrigatório!"},
};

}  // namespace

const TUsuario_Unidade& TUsuario_Unidade::Classe() {
  static const TUsuario_Unidade instance;
  return instance;
}

// The texts are the same for every database kind.
std::string TUsuario_Unidade::Get_SQL(const std::string&, int TipoSQL) const {
  switch (TipoSQL) {
    case 0: return kBase;
    case 1: return kBase + " WHERE UU.CODIGO IS NULL";
    case 2: return kBase + " WHERE UU.CODIGO = :CODIGO";
    case 3:
      // The unit grid of the user register: active units, unticked.
      return "SELECT CD_UNIDADE, NOMEFANTASIA, CAST('N' AS VARCHAR(1)) AS PERMISSAO FROM CADUNI "
             "WHERE (FLG_ATIVO = 'S') OR (FLG_ATIVO IS NULL) ";
    case 4: return kBase + " WHERE UU.CODIGO = :CODIGO AND UU.CD_UNIDADE = :CD_UNIDADE";
    default: return "";
  }
}

void TUsuario_Unidade::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                        const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TUsuario_Unidade::CamposChave() const { return {"CODIGO", "CD_UNIDADE"}; }

std::vector<std::string> TUsuario_Unidade::CamposNaoGravados() const { return {"NOMEFANTASIA"}; }

}  // namespace orv
