// A patient's appointments and the referrals still without one.
#pragma once

#include "patients/u_historico_paciente.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// Kept in a base class listed before web::Form, so the data sets are built before the form and its
// grids and destroyed after them.
struct TfrmPaciente_Historico_AgendamentoDados {
  data::TClientDataSet cdsHistConsulta{"cdsHistConsulta"};
  data::TClientDataSet cdsHistEncam{"cdsHistEncam"};
};

class TfrmPaciente_Historico_Agendamento : public TfrmPaciente_Historico_AgendamentoDados, public web::Form {
 public:
  TfrmPaciente_Historico_Agendamento();
  ~TfrmPaciente_Historico_Agendamento() override;

  web::Edit* edPaciente;
  web::Button* btnPesquisaPaciente;
  web::Edit* edNome;
  web::CheckBox* cbFuturos;
  web::ComboBox* cbOrdem;
  web::Button* btnPesquisar;
  web::DBGrid* grdConsulta;
  web::Panel* pnEncaminhamentos;
  web::DBGrid* grdEncaminhamento;
  web::Button* btnCancelar;

  void UniFormShow();
  void UniFormClose();
  void edPacienteExit();
  void btnPesquisaPacienteClick();
  void btnPesquisarClick();

 private:
  void FechaGrades();
  // Handles leaving the patient box and the search button. Its callbacks capture the form's this
  // pointer, so it has to stay a member and not outlive the form.
  TEntradaPaciente entrada_;
};

// The session's instance.
TfrmPaciente_Historico_Agendamento& frmPaciente_Historico_Agendamento();

}  // namespace orv
