// The compatibility reports of the unified procedure table: procedures per CBO, per clinic, the CIDs of
// procedures per CBO, and the OPMs and secondary procedures compatible with or excluding a principal one.
#pragma once

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

TDefinicaoRelatorio DefinicaoProcedimentoCBO();
TDefinicaoRelatorio DefinicaoProcedimentoClinica();
TDefinicaoRelatorio DefinicaoCIDProcedimentoCBO();
TDefinicaoRelatorio DefinicaoProcedimentosOPM();

}  // namespace orv
