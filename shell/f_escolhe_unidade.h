// The working-unit chooser: lists the units the user may work in and returns the one chosen.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TfrmEscolhe_UnidadeDados {
  data::TClientDataSet cdsUnidades{"cdsUnidades"};
};

class TfrmEscolhe_Unidade : private TfrmEscolhe_UnidadeDados, public web::Form {
 public:
  TfrmEscolhe_Unidade();
  ~TfrmEscolhe_Unidade() override;

  int vUsuario_Codigo = 0;
  // On a change of unit, leaving and entering are logged on "Ok" only, and "Cancelar" keeps the current unit.
  bool vTroca = false;

  // The unit of the list's current row after the form closed; 0 for an empty list.
  int UnidadeEscolhida() const;
  data::TClientDataSet& Unidades() { return cdsUnidades; }

  void UniFormShow();
  void btnOkClick();
  void edCodigoChange();
  void edNomeChange();

 private:
  web::Panel* pnLocalizar;
  web::Edit* edCodigo;
  web::Edit* edNome;
  web::DBGrid* dbgUnidades;
  web::Button* btnOk;
  web::Button* btnCancelar;
};

}  // namespace orv
