// The re-presentation of AIHs: the working unit's AIHs of one presentation month listed, those marked
// copied with their authorised and realised procedures into a later month, one save per AIH.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

class TfrmReapresentar_AIH : public web::Form {
 public:
  TfrmReapresentar_AIH();
  ~TfrmReapresentar_AIH() override;

  void btnAbrirClick();
  void btnReapresentarClick();
  void dbgProcedAutorizadosDblClick();
  void edPesqAIHChange();
  void edPesqInternacaoChange();
  void edPesqPacienteChange();

  web::Edit* edMesApresentacao;
  web::Button* btnAbrir;
  web::Edit* edMesReapresentacao;
  web::Button* btnReapresentar;
  web::Button* btnSair;
  web::Label* lbTotalAIHs;
  web::Edit* edPesqAIH;
  web::Edit* edPesqInternacao;
  web::Edit* edPesqPaciente;
  web::DBGrid* dbgProcedAutorizados;

  data::TClientDataSet cdsAIH{"cdsAIH"};
  data::TClientDataSet cdsInt_Aux{"cdsInt_Aux"};
  data::TClientDataSet cdsPAut_Aux{"cdsPAut_Aux"};
  data::TClientDataSet cdsPRea_Aux{"cdsPRea_Aux"};
  data::TClientDataSet cdsIntPAut{"cdsIntPAut"};

 private:
  // Copies the admission of the current list row into the month `mes`; false when a save failed.
  bool Reapresenta(const std::string& mes);
};

TfrmReapresentar_AIH& frmReapresentar_AIH();

}  // namespace orv
