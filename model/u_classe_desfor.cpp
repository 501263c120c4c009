#include "model/u_classe_desfor.h"

namespace orv {
namespace {

const std::string kBase = "SELECT * FROM DESFOR";
const char* const kTelefone = "!\\(999\\)9999-9999;1;_";

const std::vector<CampoPropriedade> kCampos = {
    {"CODIF", "Cód.Fornecedor", 0, "", true},
    {"NOME", "Razão Social/Fornecedor", 80},
    {"ENDER", "Endereço", 50},
    {"COMPL", "Complemento", 20},
    {"CEP", "CEP", 9, "99999\\-999;1;_"},
    {"CEPCI", "Cidade", 30},
    {"UF", "UF", 2},
    {"INSMF", "CNPJ", 18},
    {"INEST", "Inscrição Estadual", 15},
    {"OBSER", "Observação", 30},
    {"VENCI", "Vencimento", 0, "!99/99/9999;1;_"},
    {"BANCO", "Banco", 80},
    {"AGENC", "Agência", 6},
    {"CONTA", "Conta Corrente", 15},
    {"TELEF", "Telefone", 15, kTelefone},
    {"FAX", "FAX", 15, kTelefone},
    {"NOMEFANTASIA", "Nome Fantasia", 80},
    {"CONTATO", "Contato", 50},
    {"CONTATO_FONE", "Telefone Contato", 15, kTelefone},
    {"HOMEPAGE", "Site na Internet", 50},
    {"EMAIL", "Email", 50},
};

}  // namespace

const TDesfor& TDesfor::Classe() {
  static const TDesfor instance;
  return instance;
}

std::string TDesfor::Get_SQL(const std::string& SGBD, int TipoSQL) const {
  if (SGBD != "FB") return "";
  switch (TipoSQL) {
    case 0:
    case 9: return kBase;
    case 1: return kBase + " WHERE CODIF IS NULL";
    case 2: return kBase + " WHERE CODIF = :CODIF";
    case 3: return "SELECT CODIF, NOME FROM DESFOR WHERE INSMF = :INSMF";
    case 4: return kBase + " WHERE INSMF = :INSMF";
    case 5: return kBase + " WHERE NOME LIKE :NOME ";
    case 12: return kBase + " WHERE CODIF_COMPRAS = :CODIF_COMPRAS ";
    case 13: return kBase + " WHERE CODIF_NFE = 'S' AND INSMF = :CNPJ ";
    default: return "";
  }
}

void TDesfor::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                               const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TDesfor::CamposChave() const { return {"CODIF"}; }

std::vector<std::string> TDesfor::CamposNaoGravados() const { return {}; }

}  // namespace orv
