/*
 * Both actions build a fresh report from the caption and the public fields, so the query and
 * filter values are read at the click, not when the dialog is created, and must be filled before
 * then.
 */
#include "admin/fimp_usuarios.h"

#include "admin/dmr_usuarios.h"

namespace orv {

TfimpUsuarios::TfimpUsuarios() : web::Form("fimpUsuarios") {
  SetCaption("Relatório");
  lblTitulo = Add<web::Label>("lblTitulo", "Listagem dos Usuários");
  lblTitulo->SetBold(true);
  auto* pnBotoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  BitImprimir = pnBotoes->Add<web::Button>("BitImprimir", "Imprimir");
  BitLayout = pnBotoes->Add<web::Button>("BitLayout", "Layout");
  BitSair = pnBotoes->Add<web::Button>("BitSair", "Sair");
  for (web::Button* b : {BitImprimir, BitLayout}) b->SetWaitText("Visualizando Impressão ...");
  // The modal result ends the dialog, so this button gets no click handler.
  BitSair->SetModalResult(web::mrCancel);
  BitImprimir->OnClick = [this] { BitImprimirClick(); };
  BitLayout->OnClick = [this] { BitLayoutClick(); };
}

void TfimpUsuarios::BitImprimirClick() {
  Tdmr_usuarios relatorio({lblTitulo->Caption(), _SQL, _NOME, _OPCAO, _MODULO});
  relatorio.Imprimir();
}

void TfimpUsuarios::BitLayoutClick() {
  Tdmr_usuarios relatorio({lblTitulo->Caption(), _SQL, _NOME, _OPCAO, _MODULO});
  relatorio.AbrirLayout();
}

}  // namespace orv
