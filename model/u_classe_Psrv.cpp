/*
 * Describes the PSRV table, which ties a procedure to a service and one of its classifications,
 * and the SELECT texts that add both descriptions.
 */
#include "model/u_classe_Psrv.h"

namespace orv {
namespace {

// The classification is joined on service and class together, since TU_SERV_CLASS is keyed by
// both; the class alone could match rows of other services.
const std::string kBasePsrv =
    "SELECT PSRV.*, S.DE_SERVICO, SC.DE_CLASS FROM PSRV "
    "LEFT JOIN TU_SERVICO S ON S.CD_SERVICO = PSRV.CD_SERVICO "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = PSRV.CD_SERVICO AND SC.CD_CLASS = PSRV.CD_CLASS";

}  // namespace

// Text 3 gives all service and class pairs of one procedure, text 2 a single pair.
TPsrv::TPsrv()
    : TEntidade({
          .tabela = "PSRV",
          .chaves = {"CD_CLASS", "CD_SERVICO", "CD_PROCED"},
          .nao_gravados = {"DE_SERVICO", "DE_CLASS"},
          .campos = {{"CD_PROCED", "CD_PROCED", 11, "", true},
                     {"CD_SERVICO", "CD_SERVICO", 3, "", true},
                     {"CD_CLASS", "CD_CLASS", 3, "", true}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBasePsrv},
                  {1, kBasePsrv + " WHERE CD_PROCED = '-1' "},
                  // With the service and classification tables joined, the key columns need the table's name.
                  {2, kBasePsrv + " WHERE PSRV.CD_PROCED = :CD_PROCED AND PSRV.CD_SERVICO = :CD_SERVICO "
                                  "AND PSRV.CD_CLASS = :CD_CLASS"},
                  {3, kBasePsrv + " WHERE CD_PROCED = :CD_PROCED "},
                  {9, kBasePsrv}},
      }) {}

}  // namespace orv
