/*
 * Binds the user-to-unit link table to the generic entity base, with queries that add the unit's
 * name from CADUNI.
 */
#include "model/u_classe_usuario_unidade.h"

namespace orv {
namespace {

// The left join keeps a link whose unit has no CADUNI row; its NOMEFANTASIA is then null.
const std::string kBaseUsuarioUnidade =
    "SELECT UU.CODIGO, UU.CD_UNIDADE, UN.NOMEFANTASIA FROM USUARIO_UNIDADE UU "
    "LEFT JOIN CADUNI UN ON UN.CD_UNIDADE = UU.CD_UNIDADE";

}  // namespace

// NOMEFANTASIA comes from the join, hence its place in nao_gravados. Index 3 reads CADUNI alone,
// so its rows have PERMISSAO but no CODIGO.
TUsuario_Unidade::TUsuario_Unidade()
    : TEntidade({
          .tabela = "USUARIO_UNIDADE",
          .chaves = {"CODIGO", "CD_UNIDADE"},
          .nao_gravados = {"NOMEFANTASIA"},
          .campos = {{"CODIGO", "Cód.Usuário", 0, "", true, "O Código do Usuário é obrigatório!", "0"},
                     {"CD_UNIDADE", "Cód.Unidade", 0, "", true, "O Código da Unidade é obrigatório!"}},
          .sgbds = Sgbds::Qualquer,
          .sql = {{0, kBaseUsuarioUnidade},
                  {1, kBaseUsuarioUnidade + " WHERE UU.CODIGO IS NULL"},
                  {2, kBaseUsuarioUnidade + " WHERE UU.CODIGO = :CODIGO"},
                  // The unit grid of the user register: active units, unticked.
                  {3,
                   "SELECT CD_UNIDADE, NOMEFANTASIA, CAST('N' AS VARCHAR(1)) AS PERMISSAO FROM CADUNI "
                   "WHERE (FLG_ATIVO = 'S') OR (FLG_ATIVO IS NULL) "},
                  {4, kBaseUsuarioUnidade + " WHERE UU.CODIGO = :CODIGO AND UU.CD_UNIDADE = :CD_UNIDADE"}},
      }) {}

}  // namespace orv
