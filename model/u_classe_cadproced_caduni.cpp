/*
 * Describes the CADPROCED_CADUNI table to the base entity class, keyed by unit and procedure
 * together.
 */
#include "model/u_classe_cadproced_caduni.h"

namespace orv {
namespace {

// The LEFT JOIN keeps a price whose unit is not found, with a null NOMEFANTASIA.
const std::string kBaseCadprocedCaduni =
    "SELECT CC.*, U.NOMEFANTASIA FROM CADPROCED_CADUNI CC LEFT JOIN CADUNI U ON U.CD_UNIDADE = CC.CD_UNIDADE";

}  // namespace

// Text 2 returns the prices of a procedure in all its units; text 3 gives both key columns and so
// finds one record at most.
TCadproced_caduni::TCadproced_caduni()
    : TEntidade({
          .tabela = "CADPROCED_CADUNI",
          .chaves = {"CD_UNIDADE", "CD_PROCED"},
          .nao_gravados = {"NOMEFANTASIA"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true},
                     {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"VALOR_UNI", "VALOR_UNI"}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseCadprocedCaduni},
                  // The code is text: compared with a number, every stored code would be converted.
                  {1, kBaseCadprocedCaduni + " WHERE CC.CD_PROCED = '0'"},
                  {2, kBaseCadprocedCaduni + " WHERE CC.CD_PROCED = :CD_PROCED"},
                  {3, kBaseCadprocedCaduni + " WHERE CC.CD_PROCED = :CD_PROCED AND CC.CD_UNIDADE = :CD_UNIDADE"},
                  {9, kBaseCadprocedCaduni}},
      }) {}

}  // namespace orv
