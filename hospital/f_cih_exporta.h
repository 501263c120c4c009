// The CIHA export of every unit: for one presentation month, the individualised records of the
// admissions, sheets and SADT orders with a CIH row of that month and the consolidated counts of the
// month's requests, sheets and orders, in layout version 2 (one remittance file) or 1 (patients,
// individualised and consolidated files), written in the session's cache folder and offered as
// downloads. Nothing is written to the database.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "hospital/u_registros_ciha.h"
#include "platform/base/datetime.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmConv_Exporta_CIH : public web::Form {
 public:
  TfrmConv_Exporta_CIH();
  ~TfrmConv_Exporta_CIH() override;

  void edApresentacaoExit();
  void btnGerarClick();
  void AcumulaConsolidado(const std::string& CNES, const std::string& APRESENTACAO, int64_t QUANTIDADE,
                          const std::string& REGISTRO_ANS, const std::string& TIPO_CIH, const std::string& CD_PROCED);

  web::Edit* edApresentacao;
  web::ComboBox* cbVersao;
  web::CheckBox* chiInternacao;
  web::CheckBox* chiFA;
  web::CheckBox* chiSADT;
  web::CheckBox* chcLaboratorio;
  web::CheckBox* chcRadiologia;
  web::CheckBox* chcFA;
  web::CheckBox* chcSADT;
  web::Label* pnQTD;
  web::Button* btnGerar;
  web::Button* btnCancelar;
  // The values of the last run cut to fit the files, one a line.
  web::Memo* mmAvisos;

  data::TClientDataSet cdsCIH{"cdsCIH"};
  data::TClientDataSet cdsPacCIHA{"cdsPacCIHA"};
  Date vDataDe, vDataAte;

 private:
  void Exporta(const std::string& mes, bool versao2);

  ciha::TTotais totais_{true};
  std::set<int64_t> pacientes_;  // CADSOCIAL_CIHA's keys and the patients written in this run
};

TfrmConv_Exporta_CIH& frmConv_Exporta_CIH();

// The CIHA rule check before the CIHA forms open: false, after the box of `tipo`, when PR_CIH is empty.
bool TemRegrasCiha(int tipo);

}  // namespace orv
