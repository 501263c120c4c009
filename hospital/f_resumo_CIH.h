// The CIH summary list: the working unit's insurer attendances the CIHA concerns, with and without a CIH
// row, in the individualised and consolidated tabs; a row opens its entry form, and the list prints.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The lists, in a base listed before the form so that they outlive the grids bound to them.
struct TfrmResumo_CIHDados {
  data::TClientDataSet cdsIndividualizado{"cdsIndividualizado"};
  data::TClientDataSet cdsConsolidado{"cdsConsolidado"};
};

class TfrmResumo_CIH : public TfrmResumo_CIHDados, public web::Form {
 public:
  TfrmResumo_CIH();
  ~TfrmResumo_CIH() override;

  void UniFormShow();
  void btnPesquisaClick();
  void btnAbrirClick();
  void btnListaClick();
  void btnConvenioClick();
  std::vector<std::string> LinhasFiltro() const;
  // The list of the visible tab.
  data::TClientDataSet& Lista();

  web::DateEdit* edSaida1;
  web::DateEdit* edSaida2;
  web::Edit* edConvenio;
  web::Edit* edApresentacao;
  web::ComboBox* cbSituacao;
  web::Button* btnPesquisa;
  web::PageControl* pcLista;
  web::TabSheet *tsIndividualizado, *tsConsolidado;
  web::DBGrid* dbgIndividualizado;
  web::DBGrid* dbgConsolidado;
  web::Label* lblRegistro;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  web::Button* btnAbrir;
  web::Button* btnLista;
  web::Button* btnSair;

 private:
  void AposMover();
};

TfrmResumo_CIH& frmResumo_CIH();

}  // namespace orv
