// Hands the outpatient billing forms to the main form's action table, and the launch form to the
// production list.
#pragma once

#include <functional>

#include "shell/u_registro_formularios.h"

namespace orv {

void RegistraAmbulatorial(TRegistroFormularios& registro);

// The production launch form: shows record `Ficha` of kind `Tag` (1 sheet, 2 production row, 3 SADT
// sheet, 4 surveillance) modally and returns when it closes.
using LancamentoBpa = std::function<void(int Ficha, int Tag)>;
void RegistraLancamentoBpa(LancamentoBpa lancamento);
// False, showing nothing, while no launch form is registered.
bool MostraLancamentoBpa(int Ficha, int Tag);

}  // namespace orv
