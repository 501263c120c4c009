// The password prompt of a certificate file (TfrmInputSenhaCertificado).
#pragma once

#include <string>

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmInputSenhaCertificado : public web::Form {
 public:
  TfrmInputSenhaCertificado();

  void UniFormShow();
  // The typed password, the edit emptied at once; empty when the prompt did not end with OK.
  std::string TomaSenha();

  web::Label* lblSenha;
  web::Edit* edSenha;
  web::Button *btnOK, *btnCancelar;
};

TfrmInputSenhaCertificado& frmInputSenhaCertificado();

}  // namespace orv
