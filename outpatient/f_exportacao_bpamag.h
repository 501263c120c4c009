// The BPA closing form: a competence, the units to close (ticked in a grid), the run with its log and
// progress, and the BPA magnetic file handed to the browser.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/progress_bar.h"

namespace orv {

struct TfrmExportacao_BPAMAGDados {
  data::TClientDataSet cdsComp{"cdsComp"}, cdsUni{"cdsUni"};
};

class TfrmExportacao_BPAMAG : public TfrmExportacao_BPAMAGDados, public web::Form {
 public:
  TfrmExportacao_BPAMAG();
  ~TfrmExportacao_BPAMAG() override;

  void UniFormShow();
  void edCompetenciaExit();
  void btnBusca_CompetenciaClick();
  void btnMarcarClick();
  void btnDesmarcarClick();
  void btnAtualClick();
  void dbgUnidadesCellClick();
  void btnGerarClick();

  web::Edit* edCompetencia;
  web::Button *btnBusca_Competencia, *btnMarcar, *btnAtual, *btnDesmarcar, *btnGerar, *btnCancelar;
  web::CheckBox* chIgnorar_CID;
  web::DBGrid* dbgUnidades;
  web::Panel* pnLog;
  web::Label* lblStatus;
  web::Memo* mmLog;
  web::ProgressBar* pbProgresso;

 private:
  // CHK := marca on the rows `quais` picks.
  void Marca(const std::function<const char*(data::TClientDataSet&)>& quais);
  void Log(const std::string& linha);
};

TfrmExportacao_BPAMAG& frmExportacao_BPAMAG();

}  // namespace orv
