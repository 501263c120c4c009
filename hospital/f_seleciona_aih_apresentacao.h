// The chooser of an admission's presentation: the list of its presentations, closed only through the
// grid (double click, Enter, Esc), the row under the cursor being the one chosen.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

class TfrmSeleciona_Aih_Apresentacao : public web::Form {
 public:
  TfrmSeleciona_Aih_Apresentacao();
  ~TfrmSeleciona_Aih_Apresentacao() override;

  // The list shown; set by the caller before showing, read by it afterwards at its current row.
  data::TClientDataSet* Cds = nullptr;

  void UniFormShow();

  web::DBGrid* dbgApresentacoes;
  web::Label* lblQuantidade;
};

TfrmSeleciona_Aih_Apresentacao& frmSeleciona_Aih_Apresentacao();

}  // namespace orv
