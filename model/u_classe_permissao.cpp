#include "model/u_classe_permissao.h"

namespace orv {
namespace {

const std::string kBasePermissao =
    "SELECT P.CODIGO, P.OPCAO, UPPER(P.OPCAO) AS OPCAO_UPPER, P.MODULO, P.INC, P.ALT, P.EXC FROM PERMISSAO P ";

// The rows of an action held by the user or by the user's profile, the action compared in upper case.
const std::string kDaOpcao =
    "SELECT * FROM PERMISSAO WHERE UPPER(OPCAO) = UPPER(:OPCAO) AND (CODIGO = :CODIGO OR "
    "CODIGO = (SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = :CODIGO))";

}  // namespace

TPermissao::TPermissao()
    : TEntidade({
          .tabela = "PERMISSAO",
          .chaves = {"CODIGO", "OPCAO"},
          .nao_gravados = {"OPCAO_UPPER"},
          .campos = {{"CODIGO", "Cód.Usuário", 0, "", true, "O Código do Usuário é obrigatório!", "0"},
                     {"OPCAO", "Opção", 0, "", true, "O Opção é obrigatória!"},
                     {"MODULO", "Módulo", 0, "", true, "O Módulo é obrigatório!"},
                     {"INC", "Inclusão"},
                     {"ALT", "Alteração"},
                     {"EXC", "Exclusão"}},
          .sgbds = Sgbds::Qualquer,
          .sql = {{0, kBasePermissao},
                  {1, kBasePermissao + " WHERE P.CODIGO IS NULL "},
                  {2, kBasePermissao + " WHERE P.CODIGO = :CODIGO "},
                  {3, kBasePermissao + " WHERE P.CODIGO = :CODIGO AND P.MODULO = :MODULO "},
                  // A row without a module counts for every module.
                  {4,
                   kBasePermissao + " WHERE (P.CODIGO = :CODIGO) " + "AND (P.MODULO = :MODULO OR P.MODULO IS NULL) "},
                  {5, kDaOpcao},
                  {7, kDaOpcao},
                  {6, kDaOpcao + " AND EXC = 'S'"},
                  // The structure of the rights grid.
                  {8,
                   "SELECT CAST(NULL AS INTEGER) AS CODIGO, CAST(NULL AS VARCHAR(1)) AS PERMISSAO, "
                   "CAST(NULL AS VARCHAR(80)) AS ACAO, CAST(NULL AS VARCHAR(1)) AS INCLUIR, "
                   "CAST(NULL AS VARCHAR(1)) AS ALTERAR, CAST(NULL AS VARCHAR(1)) AS EXCLUIR, "
                   "CAST(NULL AS VARCHAR(80)) AS ACTION, CAST(NULL AS VARCHAR(1)) AS MANUTENCAO, "
                   "CAST(NULL AS VARCHAR(80)) AS MENU FROM RDB$DATABASE"},
                  // A user with a profile keeps no rights of its own.
                  {9,
                   "DELETE FROM PERMISSAO P WHERE EXISTS (SELECT * FROM USUARIOS WHERE CODIGO=P.CODIGO AND "
                   "CD_PERFIL IS NOT NULL)"}},
      }) {}

}  // namespace orv
