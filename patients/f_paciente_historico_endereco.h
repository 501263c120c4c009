// The earlier addresses and territories of a patient, or of a household's members (vNmatricula 0 or less).
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

struct TfrmPaciente_Historico_EnderecoDados {
  data::TClientDataSet cdsHistorico{"cdsHistorico"};
};

class TfrmPaciente_Historico_Endereco : public TfrmPaciente_Historico_EnderecoDados, public web::Form {
 public:
  TfrmPaciente_Historico_Endereco();
  ~TfrmPaciente_Historico_Endereco() override;

  // Set by the caller before each showing.
  int vNmatricula = 0;
  std::string vSegmento, vArea, vMicroArea, vFamilia;

  web::Panel* pnPaciente;
  web::Panel* pnFamilia;
  web::Panel* pnHistorico;
  web::DBGrid* grdHistorico;
  web::Button* btnOK;

  void UniFormShow();
};

// The session's instance.
TfrmPaciente_Historico_Endereco& frmPaciente_Historico_Endereco();

}  // namespace orv
