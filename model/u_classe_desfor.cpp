/*
 * Describes the DESFOR table to TEntidade: its key, its editable columns and the numbered query
 * texts. The constructor hands over kCamposDesfor and calls Textos(), which builds the texts from
 * one SELECT, so a change to kBaseDesfor reaches every index except 3.
 */
#include "model/u_classe_desfor.h"

namespace orv {
namespace {

const std::string kBaseDesfor = "SELECT * FROM DESFOR";
// The doubled backslash leaves one in the string. A filled number such as (999)9999-9999 takes 14
// characters and fits the length of 15 given to the phone columns.
const char* const kTelefone = "!\\(999\\)9999-9999;1;_";

const std::vector<CampoPropriedade> kCamposDesfor = {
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

namespace classe_desfor {
// Conditions start with a space because kBaseDesfor ends without one. Index 3 returns just code
// and name where 4 returns the whole row, and 5 adds no wildcard, so the caller puts % in :NOME.
std::map<int, std::string> Textos() {
  return {
      {0, kBaseDesfor},
      {9, kBaseDesfor},
      {1, kBaseDesfor + " WHERE CODIF IS NULL"},
      {2, kBaseDesfor + " WHERE CODIF = :CODIF"},
      {3, "SELECT CODIF, NOME FROM DESFOR WHERE INSMF = :INSMF"},
      {4, kBaseDesfor + " WHERE INSMF = :INSMF"},
      {5, kBaseDesfor + " WHERE NOME LIKE :NOME "},
      {12, kBaseDesfor + " WHERE CODIF_COMPRAS = :CODIF_COMPRAS "},
      {13, kBaseDesfor + " WHERE CODIF_NFE = 'S' AND INSMF = :CNPJ "},
  };
}
}  // namespace classe_desfor

}  // namespace

TDesfor::TDesfor()
    : TEntidade({
          .tabela = "DESFOR",
          .chaves = {"CODIF"},
          .campos = kCamposDesfor,
          .sql = classe_desfor::Textos(),
      }) {}

}  // namespace orv
