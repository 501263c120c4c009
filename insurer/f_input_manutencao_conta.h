// The dialog that asks for the number of the account to open.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmInputManutencaoConta : public web::Form {
 public:
  TfrmInputManutencaoConta();

  web::Label* lbManutencaoConta;
  web::Edit* edManutencaoConta;
  web::Button* btnOk;
  web::Button* btnCancelar;
};

TfrmInputManutencaoConta& frmInputManutencaoConta();

}  // namespace orv
