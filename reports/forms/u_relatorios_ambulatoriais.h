// The definitions of the report forms, one row per form, as the forms are named.
#pragma once

#include <string>
#include <vector>

#include "reports/forms/u_definicao_relatorio.h"

namespace orv {

const std::vector<TDefinicaoRelatorio>& DefinicoesRelatorios();
// The definition of the form class `classe` ("TfrmRel_Amb_Fatura"); throws std::out_of_range when absent.
const TDefinicaoRelatorio& DefinicaoRelatorio(const std::string& classe);

// The competence `n` months before "MM/YYYY", written the same way.
std::string CompetenciaAnterior(const std::string& competencia, int n);

}  // namespace orv
