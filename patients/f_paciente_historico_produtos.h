// The drugs handed out to a patient, each with the date its next handing-out is due.
#pragma once

#include "patients/u_historico_paciente.h"

namespace orv {

class TfrmPaciente_Historico_Produtos : public TfrmPaciente_Historico {
 public:
  TfrmPaciente_Historico_Produtos();
};

// The session's instance.
TfrmPaciente_Historico_Produtos& frmPaciente_Historico_Produtos();

}  // namespace orv
