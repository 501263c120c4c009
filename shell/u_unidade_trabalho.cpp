/*
 * Reads the working unit's code from the session's data module.
 */
#include "shell/u_unidade_trabalho.h"

#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"

namespace orv {

int UnidadeAtual() { return dm().cdsUA.FieldByName("CD_UNIDADE").AsInteger(); }

}  // namespace orv
