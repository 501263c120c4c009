// A patient's visits: attendance sheets, with the missed ones marked, SADT requests and production rows.
#pragma once

#include "patients/u_historico_paciente.h"

namespace orv {

class TfrmPaciente_Historico_Fichas : public TfrmPaciente_Historico {
 public:
  TfrmPaciente_Historico_Fichas();
};

// The session's instance.
TfrmPaciente_Historico_Fichas& frmPaciente_Historico_Fichas();

}  // namespace orv
