// The SISAIH01 export: the AIHs of one presentation month of the working unit written as the import file
// of SISAIH01 in the session's cache folder and offered as a download. Nothing is written to the database.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmExporta_AIH : public web::Form {
 public:
  TfrmExporta_AIH();
  ~TfrmExporta_AIH() override;

  void UniFormShow();
  void btnSalvarClick();

  web::Edit* edApresentacao;
  web::CheckBox* chSolicitante;
  web::Edit* edJustificativa;
  web::Button* btnSalvar;
  web::Button* btnCancelar;
  // The values of the last run cut or left out to fit the file, one a line.
  web::Memo* mmAvisos;

  data::TClientDataSet cdsAIH{"cdsAIH"};
  data::TClientDataSet cdsPRea{"cdsPRea"};
  std::string Prontuario_SISAIH = "CD_INTERNACAO";
};

TfrmExporta_AIH& frmExporta_AIH();

}  // namespace orv
