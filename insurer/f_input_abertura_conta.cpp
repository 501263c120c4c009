/*
 * Builds a small modal dialog that takes one attendance number. The caller's Tag picks the label
 * on show, and the typed text stays unchecked in the edit beside the OK or Cancel result.
 */
#include "insurer/f_input_abertura_conta.h"

#include "platform/web/session.h"

namespace orv {

TfrmInputAberturaConta& frmInputAberturaConta() {
  return web::Session::Current().Single<TfrmInputAberturaConta>();
}

TfrmInputAberturaConta::TfrmInputAberturaConta() : web::Form("frmInputAberturaConta") {
  SetCaption(".: Abertura de Conta");
  lbAbertura = Add<web::Label>("lbAbertura", "Número da Internação:");
  edNumeroInternacao = Add<web::Edit>("edNumeroInternacao");
  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOk = barra->Add<web::Button>("btnOk", "OK");
  btnCancelar = barra->Add<web::Button>("btnCancelar", "Cancelar");
  btnOk->OnClick = [this] { SetModalResult(web::mrOk); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  OnShow = [this] {
    static const char* const kRotulos[] = {"Número da Internação:", "Número da Ficha de Atendimento:",
                                           "Número da SADT:"};
    // A Tag of 2 gives the SADT text; anything outside 1 to 2, such as 0 or 7, takes the admission
    // text and never indexes past the array.
    lbAbertura->SetCaption(Tag() >= 1 && Tag() <= 2 ? kRotulos[Tag()] : kRotulos[0]);
    edNumeroInternacao->SetText("");
    edNumeroInternacao->SetFocus();
  };
}

}  // namespace orv
