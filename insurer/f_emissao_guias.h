// The guide printing menu: the month, insurer and account range of the insurer guides, handed to the
// chosen guide's report form (or the account mirror), which prints.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfrmEmissao_Guias : public web::Form {
 public:
  TfrmEmissao_Guias();

  void UniFormShow();
  void btnImprimirClick();
  void btnBusca_ConvenioClick();
  // Leaving an account edit holding text: not a whole number, or no such account, says so and keeps
  // the focus there.
  void VerificaConta(web::Edit& conta);

  web::Edit *edMes, *edConvenio, *edConta, *edConta2;
  web::Button *btnBusca_Convenio, *btnBusca_Conta1, *btnBusca_Conta2;
  web::ComboBox* cbGuia;
  web::Button *btnImprimir, *btnCancelar;
};

TfrmEmissao_Guias& frmEmissao_Guias();

}  // namespace orv
