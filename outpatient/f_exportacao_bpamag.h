// The closing forms of the BPA and the RAAS: a competence, the units to close (ticked in a grid), the
// run with its log and progress, and the file handed to the browser.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/progress_bar.h"

namespace orv {

struct TfrmFechamentoDados {
  data::TClientDataSet cdsComp{"cdsComp"}, cdsUni{"cdsUni"};
};

// What one closing form is for.
enum class ArquivoFechamento { BPA, RAAS };

class TfrmFechamento : public TfrmFechamentoDados, public web::Form {
 public:
  TfrmFechamento(const std::string& nome, ArquivoFechamento arquivo);
  ~TfrmFechamento() override;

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
  web::CheckBox* chIgnorar_CID = nullptr;  // BPA
  web::ComboBox* cbVersao = nullptr;        // RAAS: "Nova (02.20)", "Antiga (01.70)"
  web::DBGrid* dbgUnidades;
  web::Panel* pnLog;
  web::Label* lblStatus;
  web::Memo* mmLog;
  web::ProgressBar* pbProgresso;

 private:
  // CHK := marca on the rows `quais` picks.
  void Marca(const std::function<const char*(data::TClientDataSet&)>& quais);
  void Log(const std::string& linha);
  // The RAAS run checks the competence itself: false (after telling the user) when it is blank or unknown.
  bool ConfereCompetencia();
  ArquivoFechamento arquivo_;
};

class TfrmExportacao_BPAMAG : public TfrmFechamento {
 public:
  TfrmExportacao_BPAMAG() : TfrmFechamento("frmExportacao_BPAMAG", ArquivoFechamento::BPA) {}
};

class TfrmExportacao_RAAS : public TfrmFechamento {
 public:
  TfrmExportacao_RAAS() : TfrmFechamento("frmExportacao_RAAS", ArquivoFechamento::RAAS) {}
};

TfrmExportacao_BPAMAG& frmExportacao_BPAMAG();
TfrmExportacao_RAAS& frmExportacao_RAAS();

}  // namespace orv
