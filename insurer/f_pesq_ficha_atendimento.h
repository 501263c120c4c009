// The attendance-sheet lookup: sheets of a unit (or of every unit) by patient, professional or number,
// of today or of a period, optionally only those in observation; the user's choices kept per screen.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_FichaAtendimento : public TfrmPesquisa {
 public:
  TfrmPesq_FichaAtendimento();

  // The unit searched; 0 searches every unit.
  int vUnidade = 0;
  // Set by a caller that starts work on the chosen sheet in the working unit: a sheet of another unit
  // is refused, since the working unit's sheet of the same number is another attendance.
  bool vSomenteUnidadeAtual = false;

  web::CheckBox* cxHoje;
  web::CheckBox* chObservacao;
  web::Panel* pnPeriodo;
  web::DateEdit *edData1, *edData2;

  void cxHojeClick();
  void cmbCampoChange();
  void btnokClick();

 protected:
  void AoMostrar() override;
  void Pesquisa() override;
};

TfrmPesq_FichaAtendimento& frmPesq_FichaAtendimento();

// A colour stored as a name ("clRed", "clMoneyGreen") or a number ("255", "$00FF0000"), low byte red;
// -1 when it is neither.
int CorDoTexto(const std::string& texto);

}  // namespace orv
