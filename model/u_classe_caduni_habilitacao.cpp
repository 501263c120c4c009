/*
 * Describes CADUNI_HABILITACAO to TEntidade, with queries that add the description from
 * TU_HABILITACAO.
 */
#include "model/u_classe_caduni_habilitacao.h"

namespace orv {
namespace {

// An enablement whose code is not in TU_HABILITACAO still appears, with a null description.
const std::string kBaseCaduniHabilitacao =
    "SELECT CH.*, H.DE_HABILITACAO FROM CADUNI_HABILITACAO CH "
    "LEFT JOIN TU_HABILITACAO H ON H.CD_HABILITACAO = CH.CD_HABILITACAO ";

}  // namespace

// Index 2 lists the enablements of one unit; index 3 binds both key columns to find a single one.
// DE_HABILITACAO belongs to the joined table and is not saved.
TCaduni_habilitacao::TCaduni_habilitacao()
    : TEntidade({
          .tabela = "CADUNI_HABILITACAO",
          .chaves = {"CD_HABILITACAO", "CD_UNIDADE"},
          .nao_gravados = {"DE_HABILITACAO"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true}, {"CD_HABILITACAO", "CD_HABILITACAO", 4, "", true}},
          .sql = {{0, kBaseCaduniHabilitacao},
                  {9, kBaseCaduniHabilitacao},
                  {1, kBaseCaduniHabilitacao + " WHERE CH.CD_UNIDADE IS NULL"},
                  {2, kBaseCaduniHabilitacao + " WHERE CH.CD_UNIDADE = :CD_UNIDADE"},
                  {3, kBaseCaduniHabilitacao +
                          " WHERE CH.CD_UNIDADE = :CD_UNIDADE AND CH.CD_HABILITACAO = :CD_HABILITACAO "}},
      }) {}

}  // namespace orv
