#include "model/u_classe_usuario_certificado.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM USUARIO_CERTIFICADO";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_USUARIO", "CD_USUARIO", 0, "", true},
    {"CR_TIPO", "CR_TIPO", 10, "", true},
    {"CR_ID", "CR_ID", 50, "", true},
    {"CR_VENCIMENTO", "CR_VENCIMENTO", 50},
    {"CR_CERTIFICADORA", "CR_CERTIFICADORA", 256},
    {"CR_SERIAL", "CR_SERIAL", 50},
    {"CR_NOME_RAZAO", "CR_NOME_RAZAO", 256},
    {"CR_CPF_CNPJ", "CR_CPF_CNPJ", 50},
    {"CR_ARQUIVO", "CR_ARQUIVO"},
};

}  // namespace

const TUsuario_certificado& TUsuario_certificado::Classe() {
  static const TUsuario_certificado instance;
  return instance;
}

std::string TUsuario_certificado::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE CD_USUARIO IS NULL";
    case 2: return kBase + " WHERE CD_USUARIO = :CD_USUARIO";
    case 3: return "SELECT CR_ID FROM USUARIO_CERTIFICADO WHERE CD_USUARIO = :CD_USUARIO ";
    default: return "";
  }
}

void TUsuario_certificado::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                            const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TUsuario_certificado::CamposChave() const { return {"CR_ID", "CR_TIPO", "CD_USUARIO"}; }

}  // namespace orv
