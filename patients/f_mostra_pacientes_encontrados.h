// The patients a check of the record found, read-only over four tabs; a floating patient can be copied
// into the record of the form that showed the list while that record is being edited.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

struct TfrmMostra_Pacientes_EncontradosDados {
  data::TClientDataSet cdsMostra{"cdsMostra"};
  data::TClientDataSet cdsPaciente{"cdsPaciente"};
};

class TfrmMostra_Pacientes_Encontrados : public TfrmMostra_Pacientes_EncontradosDados, public web::Form {
 public:
  TfrmMostra_Pacientes_Encontrados();

  // Fills the list; `destino` is the caller's record that "Importar" copies into (may be null).
  void Mostra(const data::TDataPacket& encontrados, data::TClientDataSet* destino);
  void btnImportarClick();

  web::PageControl* pgcPrincipal;
  web::Label* lblRegistro;
  web::Button *btnImportar, *btnCancelar;

 private:
  void Navega(int passo);
  data::TClientDataSet* destino_ = nullptr;
};

TfrmMostra_Pacientes_Encontrados& frmMostra_Pacientes_Encontrados();

}  // namespace orv
