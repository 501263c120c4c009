/*
 * Describes the COEFICIENTES table to the TEntidade base, with SELECT texts for the whole list,
 * one code or a description pattern.
 */
#include "model/u_classe_Coeficientes.h"

namespace orv {
namespace {

const std::string kBaseCoeficientes = "SELECT * FROM COEFICIENTES";

}  // namespace

// Text 3 adds no wildcard of its own: the value bound to :DE_COE has to bring its % signs,
// otherwise only the full description matches.
TCoeficientes::TCoeficientes()
    : TEntidade({
          .tabela = "COEFICIENTES",
          .chaves = {"CD_COE"},
          .campos = {{"CD_COE", "Código", 5, "", true},
                     {"DE_COE", "Descrição", 20},
                     {"ABRV_COE", "Abreviação", 5},
                     {"VALOR_COE", "Valor"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseCoeficientes},
                  {1, kBaseCoeficientes + " WHERE CD_COE IS NULL"},
                  {2, kBaseCoeficientes + " WHERE CD_COE = :CD_COE"},
                  {3, kBaseCoeficientes + " WHERE DE_COE LIKE :DE_COE"},
                  {9, kBaseCoeficientes}},
      }) {}

}  // namespace orv
