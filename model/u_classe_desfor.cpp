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

std::map<int, std::string> Textos() {
  return {
      {0, kBase},
      {9, kBase},
      {1, kBase + " WHERE CODIF IS NULL"},
      {2, kBase + " WHERE CODIF = :CODIF"},
      {3, "SELECT CODIF, NOME FROM DESFOR WHERE INSMF = :INSMF"},
      {4, kBase + " WHERE INSMF = :INSMF"},
      {5, kBase + " WHERE NOME LIKE :NOME "},
      {12, kBase + " WHERE CODIF_COMPRAS = :CODIF_COMPRAS "},
      {13, kBase + " WHERE CODIF_NFE = 'S' AND INSMF = :CNPJ "},
  };
}

}  // namespace

TDesfor::TDesfor()
    : TEntidade({
          .tabela = "DESFOR",
          .chaves = {"CODIF"},
          .campos = kCampos,
          .sql = Textos(),
      }) {}

}  // namespace orv
