// The procedures report form (TfrmRel_Amb_Procedimentos_Geral): the outpatient launches of a period in
// eleven models, each a report with its own query over the sheets, SADT orders and production entries.
#pragma once

#include <string>

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

TDefinicaoRelatorio DefinicaoProcedimentosGeral();

// The filter line of model `modelo`: each active filter once, in the model's order, joined by " | ".
std::string LinhaFiltroProcedimentos(const TfrmRel_Padrao& form, int modelo);

// A territory code left in its edit: a whole number zero-padded to `digitos` ("FA" kept in the
// micro-area); false for any other text.
bool PreencheTerritorio(std::string& texto, int digitos, bool aceita_fa);

}  // namespace orv
