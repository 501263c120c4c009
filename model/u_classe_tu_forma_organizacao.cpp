/*
 * Maps TU_FORMA_ORGANIZACAO to an entity whose key has three levels: group, subgroup and form.
 */
#include "model/u_classe_tu_forma_organizacao.h"

namespace orv {
namespace {

const std::string kBaseTuFormaOrganizacao = "SELECT * FROM TU_FORMA_ORGANIZACAO";

}  // namespace

// A form code can repeat under another subgroup, so statement 2 binds all three codes; if one is
// null, the comparison fails and no row comes back. Testing the first column is enough for the
// empty result of statement 1.
TTu_forma_organizacao::TTu_forma_organizacao()
    : TEntidade({
          .tabela = "TU_FORMA_ORGANIZACAO",
          .chaves = {"CD_GRUPO_PROCED", "CD_SUBGRUPO_PROCED", "CD_FORMA_ORGANIZACAO"},
          .campos = {{"CD_GRUPO_PROCED", "CD_GRUPO_PROCED", 2},
                     {"CD_SUBGRUPO_PROCED", "CD_SUBGRUPO_PROCED", 2},
                     {"CD_FORMA_ORGANIZACAO", "CD_FORMA_ORGANIZACAO", 2},
                     {"DE_FORMA_ORGANIZACAO", "DE_FORMA_ORGANIZACAO", 100}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseTuFormaOrganizacao},
                  {1, kBaseTuFormaOrganizacao + " WHERE CD_GRUPO_PROCED IS NULL"},
                  {2, kBaseTuFormaOrganizacao +
                          " WHERE CD_GRUPO_PROCED = :CD_GRUPO_PROCED AND CD_SUBGRUPO_PROCED = :CD_SUBGRUPO_PROCED "
                          "AND CD_FORMA_ORGANIZACAO = :CD_FORMA_ORGANIZACAO"},
                  {9, kBaseTuFormaOrganizacao}},
      }) {}

}  // namespace orv
