/*
 * Describes the CADUNI_SERV_CLASS table to the TEntidade base, with SELECT texts that narrow from
 * all units to one unit, one service and one classification.
 */
#include "model/u_classe_Caduni_serv_class.h"

namespace orv {
namespace {

// The classification is joined on service and class together, since a class code may recur under
// another service and would then multiply the rows. Left joins keep a line whose codes have no
// description.
const std::string kBaseCaduniServClass =
    "SELECT SC.*, S.DE_SERVICO, C.DE_CLASS  FROM CADUNI_SERV_CLASS SC  LEFT JOIN TU_SERVICO S ON S.CD_SERVICO = "
    "SC.CD_SERVICO  LEFT JOIN TU_SERV_CLASS C ON C.CD_SERVICO = SC.CD_SERVICO AND C.CD_CLASS = SC.CD_CLASS ";

}  // namespace

// DE_SERVICO and DE_CLASS come from the joins and are not columns of this table, hence their place
// in nao_gravados.
TCaduni_serv_class::TCaduni_serv_class()
    : TEntidade({
          .tabela = "CADUNI_SERV_CLASS",
          .chaves = {"CD_UNIDADE", "CD_SERVICO", "CD_CLASS"},
          .nao_gravados = {"DE_SERVICO", "DE_CLASS"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"CD_SERVICO", "CD_SERVICO", 3, "", true},
                     {"CD_CLASS", "CD_CLASS", 3, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseCaduniServClass},
                  {1, kBaseCaduniServClass + " WHERE SC.CD_UNIDADE = -1"},
                  {2, kBaseCaduniServClass +
                          " WHERE SC.CD_UNIDADE = :CD_UNIDADE AND SC.CD_SERVICO = :CD_SERVICO AND SC.CD_CLASS = "
                          ":CD_CLASS "},
                  {3, kBaseCaduniServClass + " WHERE SC.CD_UNIDADE = :CD_UNIDADE "},
                  {4, kBaseCaduniServClass + " WHERE SC.CD_UNIDADE = :CD_UNIDADE AND SC.CD_SERVICO = :CD_SERVICO "},
                  {9, kBaseCaduniServClass}},
      }) {}

}  // namespace orv
