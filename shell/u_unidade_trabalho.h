// The session's working unit as the forms read it.
#pragma once

#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"

namespace orv {

// The working unit's code: CD_UNIDADE of the data module's unit row.
inline int UnidadeAtual() { return dm().cdsUA.FieldByName("CD_UNIDADE").AsInteger(); }

}  // namespace orv
