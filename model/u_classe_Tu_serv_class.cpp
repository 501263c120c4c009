/*
 * Describes the TU_SERV_CLASS table, whose key is service plus class, and its SELECT texts, which
 * add the service's description to each row.
 */
#include "model/u_classe_Tu_serv_class.h"

namespace orv {
namespace {

// The inner join leaves out a classification whose service is not in TU_SERVICO, even when it is
// asked for by its full key.
const std::string kBaseTuServClass =
    "SELECT SC.*, S.DE_SERVICO FROM TU_SERV_CLASS SC INNER JOIN TU_SERVICO S ON S.CD_SERVICO = SC.CD_SERVICO";

}  // namespace

// Both joined tables have CD_SERVICO, so the conditions need the SC prefix.
TTu_serv_class::TTu_serv_class()
    : TEntidade({
          .tabela = "TU_SERV_CLASS",
          .chaves = {"CD_SERVICO", "CD_CLASS"},
          .nao_gravados = {"DE_SERVICO"},
          .campos = {{"CD_SERVICO", "CD_SERVICO", 3, "", true},
                     {"CD_CLASS", "CD_CLASS", 3, "", true},
                     {"DE_CLASS", "DE_CLASS", 150}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuServClass},
                  {1, kBaseTuServClass + " WHERE SC.CD_SERVICO = '-1' "},
                  {2, kBaseTuServClass + " WHERE SC.CD_SERVICO = :CD_SERVICO AND SC.CD_CLASS = :CD_CLASS "},
                  {3, kBaseTuServClass + " WHERE SC.CD_SERVICO = :CD_SERVICO "},
                  {9, kBaseTuServClass}},
      }) {}

}  // namespace orv
