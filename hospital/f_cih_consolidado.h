// The consolidated CIHA file named after the working unit: the counts of every unit's requests, sheets
// and SADT orders paid by insurers over a range of launch dates, for one presentation month, written in
// the session's cache folder and offered as a download. Nothing is written to the database.
#pragma once

#include <cstdint>
#include <string>

#include "hospital/u_registros_ciha.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmExporta_CIH_C : public web::Form {
 public:
  TfrmExporta_CIH_C();
  ~TfrmExporta_CIH_C() override;

  void edCompetenciaExit();
  void btnGerarClick();
  void AcumulaCIH(const std::string& CD_PROCED, const std::string& TIPO_CIH, int64_t QUANTIDADE,
                  const std::string& REGISTRO_ANS);

  web::Edit* edCompetencia;
  web::DateEdit* edData1;
  web::DateEdit* edData2;
  web::CheckBox* chLaboratorio;
  web::CheckBox* chRaioX;
  web::CheckBox* chFA;
  web::CheckBox* chSADT;
  web::Label* pnQTD;
  web::Button* btnGerar;
  web::Button* btnCancelar;

  data::TClientDataSet cdsCIH{"cdsCIH"};

 private:
  void Exporta(const std::string& mes, const Date& de, const Date& ate);

  ciha::TTotais totais_{false};
  std::string mes_do_periodo_;  // the month whose first and last days the period boxes were given
};

TfrmExporta_CIH_C& frmExporta_CIH_C();

}  // namespace orv
