// The patient list printout: five models over the patient register, filtered by number, age, birth
// month, initial, territory, sex, situation, death, kind, health conditions and the advanced filter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_report_class.h"

namespace orv {

struct TfrmRel_PacientesDados {
  data::TClientDataSet cdsRel{"cdsRel"};  // Tag 1 while "Layout" prepares the data
};

class TfrmRel_Pacientes : public TfrmRel_PacientesDados, public web::Form {
 public:
  TfrmRel_Pacientes();
  ~TfrmRel_Pacientes() override;

  web::Panel* gbFiltro;
  web::CheckBox* cbNMATRICULA;
  web::Edit* edNMATRICULA_DE;
  web::Edit* edNMATRICULA_ATE;
  web::CheckBox* cbIDADE;
  web::ComboBox* cmbIDADE_DE;
  web::ComboBox* cmbIDADE_ATE;
  web::CheckBox* cbMES;
  web::ComboBox* cmbMES_DE;
  web::ComboBox* cmbMES_ATE;
  web::CheckBox* cbLETRA;
  web::ComboBox* cmbLETRA_DE;
  web::ComboBox* cmbLETRA_ATE;
  web::CheckBox* cbSETOR;
  web::Edit* edSEGMENTO_DE;
  web::Edit* edSEGMENTO_ATE;
  web::Edit* edAREA_DE;
  web::Edit* edAREA_ATE;
  web::Edit* edMICRO_DE;
  web::Edit* edMICRO_ATE;
  web::ComboBox* cmbSEXO;
  web::ComboBox* cmbSITUACAO;
  web::ComboBox* cmbOBITO;
  web::ComboBox* cmbTIPO;
  web::CheckBox* cbMENTAL;
  web::CheckBox* cbGESTANTE;
  web::CheckBox* cbDIABETICO;
  web::CheckBox* cbINSULINA;
  web::CheckBox* cbHIPERTENSO;
  web::CheckBox* cbTODOS;
  web::CheckBox* cbFILTRO_AVANCADO;
  web::Label* lbFiltro_Avancado;
  web::ComboBox* cmbORDEM;
  web::ComboBox* cmbMODELO;
  web::Button* btnImprimir;
  web::Button* btnLayout;
  web::Button* btnCancelar;

  // The built-in designs of the four reports, by model index (models 3 and 4 share one).
  TRelatorioPadrao RP_1, RP_2, RP_4, RP_5;
  TRelatorioPadrao& RelatorioModelo(int modelo);

  void UniFormShow();
  // A range box: checked enables its edits (white), unchecked disables and empties them.
  void cbFaixaClick(web::CheckBox* caixa);
  void cbTODOSClick();
  void cmbMODELOChange();
  void cbFILTRO_AVANCADOClick();
  void btnImprimirClick();
  void btnLayoutClick();

 private:
  struct Faixa {
    web::CheckBox* caixa;
    std::vector<web::InputControl*> controles;
  };
  // Runs the model's query into cdsRel and, outside layout mode, prints it.
  void Imprime();
  void AbreRel(const std::string& sql, std::vector<data::TParam> params, bool idade_detalhada);
  std::vector<Faixa> faixas_;
  std::unique_ptr<report::DataSetPipeline> ppRel_, ppCab_, ppLogo_;
  TDonoRelatorio dono_;
};

}  // namespace orv
