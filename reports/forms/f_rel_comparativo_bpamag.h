// The comparison of competences: the chosen competence and the three before it, one quantity column
// each, per procedure, built in memory after the chosen competence's read.
#pragma once

namespace orv {

class TfrmRel_Padrao;

// Rebuilds the form's report dataset as CD_PROCED, NOME, QTD, QTD_1, QTD_2, QTD_3 and SOMA.
void MontaComparativo(TfrmRel_Padrao& form);

}  // namespace orv
