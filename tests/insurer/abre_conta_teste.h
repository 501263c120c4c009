// The host form of the insurer account tests: btnAbre opens the account form on the account typed in
// edConta, btnNova starts a new account from the admission number typed in edInternacao; both with Tag 1
// (the form closes itself after a save).
#pragma once

#include <string>

#include "insurer/f_fatura_convenio.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv::test {

class TfrmAbreContaTeste : public web::Form {
 public:
  TfrmAbreContaTeste() : Form("frmAbreContaTeste") {
    SetCaption("Contas");
    auto* conta = Add<web::Edit>("edConta");
    Add<web::Button>("btnAbre", "Abrir")->OnClick = [conta] {
      TfrmLancar_Conta& f = frmLancar_Conta();
      f._Conta = std::stoi(conta->Text());
      f.SetTag(1);
      f.ShowModal();
    };
    auto* internacao = Add<web::Edit>("edInternacao");
    Add<web::Button>("btnNova", "Nova")->OnClick = [internacao] {
      TfrmLancar_Conta& f = frmLancar_Conta();
      f._Internacao = std::stoi(internacao->Text());
      f.SetTag(1);
      f.ShowModal();
    };
  }
};

}  // namespace orv::test
