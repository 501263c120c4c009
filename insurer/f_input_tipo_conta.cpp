/*
 * Builds a modal dialog offering three kinds of account and turns the chosen item's text into a
 * one-letter code.
 */
#include "insurer/f_input_tipo_conta.h"

#include "platform/web/session.h"

namespace orv {

TfrmInputTipoConta& frmInputTipoConta() { return web::Session::Current().Single<TfrmInputTipoConta>(); }

TfrmInputTipoConta::TfrmInputTipoConta() : web::Form("frmInputTipoConta") {
  SetCaption(".: Qual o Tipo da Conta?");
  lbTipoConta = Add<web::Label>("lbTipoConta", "Tipo de Conta");
  cbTipoConta = Add<web::ComboBox>("cbTipoConta");
  cbTipoConta->SetItems({"I = Internação", "A = Atendimento Ambulatorial", "S = SADT"});
  // Set once here and not in OnShow, so a later show keeps the previous choice.
  cbTipoConta->SetItemIndex(0);
  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOk = barra->Add<web::Button>("btnOk", "OK");
  btnCancelar = barra->Add<web::Button>("btnCancelar", "Cancelar");
  btnOk->OnClick = [this] { SetModalResult(web::mrOk); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  OnShow = [this] { cbTipoConta->SetFocus(); };
}

// "A = Atendimento Ambulatorial" gives "A", so each item must start with its code; an empty text
// gives an empty string.
std::string TfrmInputTipoConta::TipoConta() const { return cbTipoConta->Text().substr(0, 1); }

}  // namespace orv
