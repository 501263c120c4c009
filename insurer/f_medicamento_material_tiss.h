// The TISS coding of the stock register's active drugs and materials: for each group the products already
// coded and those still to code, the missing codes typed into the list and saved together, and either
// list printed.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The lists live before the form, so that they outlive the grids bound to them.
struct TfrmMedMat_TISSDados {
  data::TClientDataSet cdsMedC{"cdsMedC"}, cdsMedNC{"cdsMedNC"}, cdsMatC{"cdsMatC"}, cdsMatNC{"cdsMatNC"};
};

class TfrmMedMat_TISS : public TfrmMedMat_TISSDados, public web::Form {
 public:
  TfrmMedMat_TISS();

  void UniFormShow();
  void Carrega();
  void btnSalvarClick();
  void btnCancelarClick();
  void btnImprimirClick();

  // One list: its dataset, query of the stock register, page, grid, search edit, counter and print title.
  struct Lista {
    data::TClientDataSet* cds;
    int consulta;
    bool codificar;
    std::string titulo;
    web::TabSheet* pagina = nullptr;
    web::DBGrid* grade = nullptr;
    web::Edit* pesquisa = nullptr;
    web::Label* contador = nullptr;
  };

  web::PageControl *pgcPrincipal, *pgcMed, *pgcMat;
  web::TabSheet *tsMedicamentos, *tsMateriais;
  web::Button *btnSalvar, *btnCancelar, *btnImprimir, *btnSair;
  Lista MedC, MedNC, MatC, MatNC;

 private:
  void MontaLista(Lista& l, web::PageControl* pai, const std::string& nome, const std::string& caption,
                  const std::string& edit, const std::string& contador);
  Lista* ListaAtiva();
};

TfrmMedMat_TISS& frmMedMat_TISS();

}  // namespace orv
