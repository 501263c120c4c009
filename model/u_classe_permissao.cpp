#include "model/u_classe_permissao.h"

namespace orv {
namespace {

const std::string kBase =
    "SELECT P.CODIGO, P.OPCAO, UPPER(P.OPCAO) AS OPCAO_UPPER, P.MODULO, P.INC, P.ALT, P.EXC FROM PERMISSAO P ";

// The rows of an action held by the user or by the user's profile, the action compared in upper case.
const std::string kDaOpcao =
    "SELECT * FROM PERMISSAO WHERE UPPER(OPCAO) = UPPER(:OPCAO) AND (CODIGO = :CODIGO OR "
    "CODIGO = (SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = :CODIGO))";

const std::vector<CampoPropriedade> kCampos = {
    {"CODIGO", "Cód.Usuário", 0, "", true, "O Código do Usuário é obrigatório!", "0"},
    {"OPCAO", "Opção", 0, "", true, "O Opção é obrigatória!"},
    {"MODULO", "Módulo", 0, "", true, "O Módulo é obrigatório!"},
    {"INC", "Inclusão"},
    {"ALT", "Alteração"},
    {"EXC", "Exclusão"},
};

}  // namespace

const TPermissao& TPermissao::Classe() {
  static const TPermissao instance;
  return instance;
}

// The texts are the same for every database kind.
std::string TPermissao::Get_SQL(const std::string&, int TipoSQL) const {
  switch (TipoSQL) {
    case 0: return kBase;
    case 1: return kBase + " WHERE P.CODIGO IS NULL ";
    case 2: return kBase + " WHERE P.CODIGO = :CODIGO ";
    case 3: return kBase + " WHERE P.CODIGO = :CODIGO AND P.MODULO = :MODULO ";
    // A row without a module counts for every module.
    case 4: return kBase + " WHERE (P.CODIGO = :CODIGO) " + "AND (P.MODULO = :MODULO OR P.MODULO IS NULL) ";
    case 5:
    case 7: return kDaOpcao;
    case 6: return kDaOpcao + " AND EXC = 'S'";
    case 8:
      // The structure of the rights grid.
      return "SELECT CAST(NULL AS INTEGER) AS CODIGO, CAST(NULL AS VARCHAR(1)) AS PERMISSAO, "
             "CAST(NULL AS VARCHAR(80)) AS ACAO, CAST(NULL AS VARCHAR(1)) AS INCLUIR, "
             "CAST(NULL AS VARCHAR(1)) AS ALTERAR, CAST(NULL AS VARCHAR(1)) AS EXCLUIR, "
             "CAST(NULL AS VARCHAR(80)) AS ACTION, CAST(NULL AS VARCHAR(1)) AS MANUTENCAO, "
             "CAST(NULL AS VARCHAR(80)) AS MENU FROM RDB$DATABASE";
    case 9:
      // A user with a profile keeps no rights of its own.
      return "DELETE FROM PERMISSAO P WHERE EXISTS (SELECT * FROM USUARIOS WHERE CODIGO=P.CODIGO AND "
             "CD_PERFIL IS NOT NULL)";
    default: return "";
  }
}

void TPermissao::SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                                  const std::string& strLookupField) const {
  AplicaPropriedade(CDS, strFieldName, strLookupField, kCampos);
}

std::vector<std::string> TPermissao::CamposChave() const { return {"CODIGO", "OPCAO"}; }

std::vector<std::string> TPermissao::CamposNaoGravados() const { return {"OPCAO_UPPER"}; }

}  // namespace orv
