/*
 * Describes CIH to TEntidade, with queries that reach a row by its own code or by the admission,
 * sheet or SADT it refers to.
 */
#include "model/u_classe_cih.h"

namespace orv {
namespace {

const std::string kBaseCih = "SELECT C.* FROM CIH C ";

// APRESENTACAO has size 7 because its mask gives two digits, a slash and four digits, as in
// 03/2020.
const std::vector<CampoPropriedade> kCamposCih = {
    {"CD_CIH", "CD_CIH", 0, "", true},
    {"APRESENTACAO", "APRESENTACAO", 7, "!99/9999;1;_"},
    {"ID_INTERNACAO", "ID_INTERNACAO"},
    {"CD_UNIDADE_FICHA", "CD_UNIDADE_FICHA"},
    {"NFICHA", "NFICHA"},
    {"CD_UNIDADE_SADT", "CD_UNIDADE_SADT"},
    {"NSADT", "NSADT"},
};

namespace classe_cih {
// Indexes 4 and 5 both bind :CD_UNIDADE but compare it with different columns, so the same unit
// and number can find different rows.
std::map<int, std::string> Textos() {
  return {
      {0, kBaseCih},
      {9, kBaseCih},
      {1, kBaseCih + " WHERE C.CD_CIH IS NULL"},
      {2, kBaseCih + " WHERE C.CD_CIH = :CD_CIH"},
      {3, kBaseCih + " WHERE C.ID_INTERNACAO = :ID_INTERNACAO"},
      {4, kBaseCih + " WHERE C.CD_UNIDADE_FICHA = :CD_UNIDADE AND C.NFICHA = :NFICHA"},
      {5, kBaseCih + " WHERE C.CD_UNIDADE_SADT = :CD_UNIDADE AND C.NSADT = :NSADT"},
  };
}
}  // namespace classe_cih

}  // namespace

TCih::TCih()
    : TEntidade({
          .tabela = "CIH",
          .chaves = {"CD_CIH"},
          .campos = kCamposCih,
          .sql = classe_cih::Textos(),
      }) {}

}  // namespace orv
