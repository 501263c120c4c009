// The dialog that asks for the number of the attendance an account is started from; its label follows
// the Tag the caller sets: 0 admission, 1 attendance sheet, 2 SADT order.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmInputAberturaConta : public web::Form {
 public:
  TfrmInputAberturaConta();

  web::Label* lbAbertura;
  web::Edit* edNumeroInternacao;
  web::Button* btnOk;
  web::Button* btnCancelar;
};

TfrmInputAberturaConta& frmInputAberturaConta();

}  // namespace orv
