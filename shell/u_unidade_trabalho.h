// The session's working unit as the forms read it.
#pragma once

namespace orv {

// The working unit's code: CD_UNIDADE of the data module's unit row.
int UnidadeAtual();

}  // namespace orv
