/*
 * Builds a modal dialog that takes one account number and ends with an OK or Cancel result.
 * Nothing here checks the text, so an OK can come with an empty edit.
 */
#include "insurer/f_input_manutencao_conta.h"

#include "platform/web/session.h"

namespace orv {

TfrmInputManutencaoConta& frmInputManutencaoConta() {
  return web::Session::Current().Single<TfrmInputManutencaoConta>();
}

TfrmInputManutencaoConta::TfrmInputManutencaoConta() : web::Form("frmInputManutencaoConta") {
  SetCaption(".: Repetir Manutenção de Conta");
  lbManutencaoConta = Add<web::Label>("lbManutencaoConta", "Informe o Número da Conta:");
  edManutencaoConta = Add<web::Edit>("edManutencaoConta");
  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOk = barra->Add<web::Button>("btnOk", "OK");
  btnCancelar = barra->Add<web::Button>("btnCancelar", "Cancelar");
  btnOk->OnClick = [this] { SetModalResult(web::mrOk); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  OnShow = [this] {
    // The session's form is shown again and again, so the number typed last time must be cleared.
    edManutencaoConta->SetText("");
    edManutencaoConta->SetFocus();
  };
}

}  // namespace orv
