#include "model/u_classe_usuario_preferencia.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM USUARIO_PREFERENCIA";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_USUARIO", "CD_USUARIO", 0, "", true},
    {"TELA", "TELA", 30, "", true},
    {"OPCAO", "OPCAO", 30, "", true},
    {"VALOR", "VALOR", 200},
};

}  // namespace

const TUsuario_preferencia& TUsuario_preferencia::Classe() {
  static const TUsuario_preferencia instance;
  return instance;
}

std::string TUsuario_preferencia::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE CD_USUARIO IS NULL";
    case 2: return kBase + " WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA ";
    default: return "";
  }
}

void TUsuario_preferencia::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                            const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TUsuario_preferencia::CamposChave() const { return {"OPCAO", "TELA", "CD_USUARIO"}; }

}  // namespace orv
