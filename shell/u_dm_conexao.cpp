/*
 * Loads the user record from JSON, closing the set beforehand and again on failure so that rows of
 * an earlier load do not linger.
 */
#include "shell/u_dm_conexao.h"

#include "shell/u_funcoes_dataset.h"

namespace orv {

bool TdmConexao::CarregaVariaveisGlobais(const std::string& json) {
  cdsUser.Close();
  try {
    cdsUser.SetData(JSONParaDataSet(json));
  } catch (const std::exception&) {
    cdsUser.Close();
    return false;
  }
  cdsUser.First();
  return cdsUser.Active() && cdsUser.RecordCount() > 0;
}

std::string TdmConexao::Valor(const char* campo) const { return cdsUser.FieldByName(campo).AsString(); }

}  // namespace orv
