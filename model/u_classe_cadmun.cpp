/*
 * Describes the CADMUN table to the base entity class, with lookups by code, by name and state,
 * and by having neighbourhoods.
 */
#include "model/u_classe_cadmun.h"

namespace orv {
namespace {

// Has no trailing blank, so a clause added to it must begin with one.
const std::string kBaseCadmun = "SELECT * FROM CADMUN";

}  // namespace

// Text 4 uses EXISTS so that a municipality with several neighbourhoods still appears once. Texts
// 3 and 5 use LIKE, so wildcards come with the parameter values.
TCadmun::TCadmun()
    : TEntidade({
          .tabela = "CADMUN",
          .chaves = {"CD_MUNICIPIO"},
          .campos = {{"CD_MUNICIPIO", "Cód.Município", 7, "", true},
                     {"MUNICIPIO", "Município", 40},
                     {"UF", "UF", 2},
                     {"CEP", "CEP", 10, "99999\\-999;1;_"}},
          .sql = {{0, kBaseCadmun},
                  {9, kBaseCadmun},
                  {1, kBaseCadmun + " WHERE CD_MUNICIPIO IS NULL"},
                  {2, kBaseCadmun + " WHERE CD_MUNICIPIO = :CD_MUNICIPIO"},
                  {3, kBaseCadmun + " WHERE CD_MUNICIPIO LIKE :CD_MUNICIPIO"},
                  // Municipalities with at least one neighbourhood.
                  {4,
                   "SELECT M.* FROM CADMUN M "
                   "WHERE EXISTS (SELECT * FROM REGIAO B WHERE B.CD_MUNICIPIO = M.CD_MUNICIPIO) "
                   "ORDER BY M.MUNICIPIO, M.UF"},
                  {5, kBaseCadmun + " WHERE MUNICIPIO LIKE :MUNICIPIO AND UF LIKE :UF"}},
      }) {}

}  // namespace orv
