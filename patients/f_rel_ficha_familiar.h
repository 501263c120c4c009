// The family sheet: the family record of one territory code (the household's address, members, dwelling
// and risk figures), asked for from a patient of that household.
#pragma once

#include <memory>

#include "platform/data/dataset.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_report_class.h"

namespace orv {

struct TfrmRel_Ficha_FamiliarDados {
  TfrmRel_Ficha_FamiliarDados();
  data::TClientDataSet cdsMembros{"cdsMembros"};
  data::TClientDataSet cdsPaciente{"cdsPaciente"};
};

class TfrmRel_Ficha_Familiar : public TfrmRel_Ficha_FamiliarDados, public web::Form {
 public:
  TfrmRel_Ficha_Familiar();

  web::Edit *edPaciente_De, *edNomePaciente_De, *edPaciente_Ate, *edNomePaciente_Ate;
  web::Button *btnBusca_Paciente_De, *btnBusca_Paciente_Ate;
  web::Panel *gbDe, *gbAte;
  web::Edit *edSegmento, *edArea, *edMicroArea, *edFamilia;
  web::Button *btnImprimir, *btnLayout, *btnCancelar;
  TRelatorioPadrao Relatorio;

  void UniFormShow();
  void btnImprimirClick();
  void btnLayoutClick();
  void btnBusca_Paciente_DeClick() { BuscaPaciente(*edPaciente_De, *edNomePaciente_De); }
  void btnBusca_Paciente_AteClick() { BuscaPaciente(*edPaciente_Ate, *edNomePaciente_Ate); }
  void edPaciente_DeExit() { SaiPaciente(*edPaciente_De, *edNomePaciente_De); }
  void edPaciente_AteExit() { SaiPaciente(*edPaciente_Ate, *edNomePaciente_Ate); }

 private:
  void BuscaPaciente(web::Edit& numero, web::Edit& nome);
  void SaiPaciente(web::Edit& numero, web::Edit& nome);
  // Loads the household and members of the hidden code; false when there is nothing to print.
  bool Prepara();
  // The shared household row is cancelled and closed after the print.
  void Libera();
  std::unique_ptr<report::DataSetPipeline> ppFamilia_, ppMembros_, ppCabUnidade_;
  TDonoRelatorio dono_;
};

}  // namespace orv
