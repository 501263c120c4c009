#include "model/u_classe_cih.h"

namespace orv {
namespace {

const std::string kBase = "SELECT C.* FROM CIH C ";

const std::vector<CampoPropriedade> kCampos = {
    {"CD_CIH", "CD_CIH", 0, "", true},
    {"APRESENTACAO", "APRESENTACAO", 7, "!99/9999;1;_"},
    {"ID_INTERNACAO", "ID_INTERNACAO"},
    {"CD_UNIDADE_FICHA", "CD_UNIDADE_FICHA"},
    {"NFICHA", "NFICHA"},
    {"CD_UNIDADE_SADT", "CD_UNIDADE_SADT"},
    {"NSADT", "NSADT"},
};

std::map<int, std::string> Textos() {
  return {
      {0, kBase},
      {9, kBase},
      {1, kBase + " WHERE C.CD_CIH IS NULL"},
      {2, kBase + " WHERE C.CD_CIH = :CD_CIH"},
      {3, kBase + " WHERE C.ID_INTERNACAO = :ID_INTERNACAO"},
      {4, kBase + " WHERE C.CD_UNIDADE_FICHA = :CD_UNIDADE AND C.NFICHA = :NFICHA"},
      {5, kBase + " WHERE C.CD_UNIDADE_SADT = :CD_UNIDADE AND C.NSADT = :NSADT"},
  };
}

}  // namespace

TCih::TCih()
    : TEntidade({
          .tabela = "CIH",
          .chaves = {"CD_CIH"},
          .campos = kCampos,
          .sql = Textos(),
      }) {}

}  // namespace orv
