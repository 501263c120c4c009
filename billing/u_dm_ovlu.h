// The billing data module of a session: so far the institution's switches the main form reads at session start.
#pragma once

#include "shell/u_sessao.h"

namespace orv {

class TdmOvlu {
 public:
  // Launches dated inside a closed competence cannot be saved (FLG_BLOQUEIO_COMPETENCIA = "S").
  bool vBloquearCompFechada = false;
  // Professionals must be lotated in the unit (FLG_VALIDAR_LOTACAO = "S").
  bool vValidarLotacao = false;
  // Individual BPA lines check the patient's national health card (FLG_CNS_BPI = "S").
  bool vVerificarCnsBpi = false;
  // The session's stock unit: the institution's CD_UNIDADE_ESTOQUE, else the working unit.
  int Unidade_Estoque = 0;
};

// The current session's billing data module (on the session's worker only).
TdmOvlu& dmOvlu();

// Copies the switches the main form has read into the session's billing data module; app hands it to
// the session factory.
void CopiaChavesInstituicao(const ChavesInstituicao& chaves);

}  // namespace orv
