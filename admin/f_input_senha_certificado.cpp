/*
 * Asks for a certificate's password in a modal form and hands it over once: the caller shows the
 * form and then takes the text with TomaSenha.
 */
#include "admin/f_input_senha_certificado.h"

#include "platform/web/session.h"

namespace orv {

TfrmInputSenhaCertificado& frmInputSenhaCertificado() {
  return web::Session::Current().Single<TfrmInputSenhaCertificado>();
}

TfrmInputSenhaCertificado::TfrmInputSenhaCertificado() : web::Form("frmInputSenhaCertificado") {
  SetCaption(".: Validação de Certificado");
  lblSenha = Add<web::Label>("lblSenha", "Informe a senha do certificado digital:");
  edSenha = Add<web::Edit>("edSenha");
  edSenha->SetPassword(true);
  auto* pnBotoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOK = pnBotoes->Add<web::Button>("btnOK", "OK");
  btnOK->SetModalResult(web::mrOk);
  btnCancelar = pnBotoes->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");  // Esc
  // Enter in the edit ends the prompt with the same result as btnOK.
  edSenha->OnEnterKey = [this] { SetModalResult(web::mrOk); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmInputSenhaCertificado::UniFormShow() {
  edSenha->SetText("");
  edSenha->SetFocus();
}

// The modal result is tested first, so text typed before a cancel is dropped, and the edit is
// emptied on both paths.
std::string TfrmInputSenhaCertificado::TomaSenha() {
  std::string senha = GetModalResult() == web::mrOk ? edSenha->Text() : std::string();
  edSenha->SetText("");
  return senha;
}

}  // namespace orv
