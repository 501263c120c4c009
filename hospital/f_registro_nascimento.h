// The births dialog of the AIH entry form: prenatal card, live and still births, exits among the newborn
// and the birth declarations of up to five live newborn, edited in the admission row itself.
#pragma once

#include <array>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmRN : public web::Form {
 public:
  TfrmRN();

  // Binds every data control to the admission row `DataSource` (null: none).
  void SetDataSource(data::TClientDataSet* DataSource);
  // The newborn page and its tabs follow NRO_VIVOS.
  void MostraFilhos();
  void UniFormShow();

  web::PageControl* pcFilhos;
  std::array<web::TabSheet*, 5> tsFilho{};
  web::Button* btnSalvar;

 private:
  data::TClientDataSet* ds_ = nullptr;
};

TfrmRN& frmRN();

}  // namespace orv
