// The dialog that asks which kind of account to start: admission, outpatient attendance or SADT.
#pragma once

#include <string>

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmInputTipoConta : public web::Form {
 public:
  TfrmInputTipoConta();

  // The first character of the chosen item: "I", "A" or "S".
  std::string TipoConta() const;

  web::Label* lbTipoConta;
  web::ComboBox* cbTipoConta;
  web::Button* btnOk;
  web::Button* btnCancelar;
};

TfrmInputTipoConta& frmInputTipoConta();

}  // namespace orv
