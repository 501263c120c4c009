// The definitions of the insurer report forms: the account mirror and the four paper guides.
#pragma once

#include <string>
#include <vector>

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

std::vector<TDefinicaoRelatorio> DefinicoesRelatoriosConvenio();

// The account conditions of the account filter panel on CONTAS as `conta` ("CT" or "C"): competence,
// insurer and the account range, each bound. The mirror's launch queries take them on their CT join.
const std::vector<TCondicao>& CondicoesContas(const std::string& conta);

}  // namespace orv
