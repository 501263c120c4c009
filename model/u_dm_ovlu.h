// The billing data module of a session: so far the session switches the main form copies into it.
#pragma once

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

}  // namespace orv
