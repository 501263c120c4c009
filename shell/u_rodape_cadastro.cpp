/*
 * Builds the footer bar and stores each control it creates in the caller's own pointers, reached
 * through the references in `r`. The arrows are wired here to one callback that receives a step;
 * the other buttons get no handler.
 */
#include "shell/u_rodape_cadastro.h"

#include <utility>

#include "platform/web/controls.h"

namespace orv {

web::Panel* MontaRodapeCadastro(web::Container& form, const TRodapeCadastro& r, std::function<void(int)> navega,
                                bool rotulo_no_fim) {
  auto* pnRodape = form.Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  r.pnNavegar = pnRodape->Add<web::Panel>("pnNavegar", web::Panel::Direction::kRow);
  // Runs exactly once, at one of two points, because the order of the Add calls places the label.
  auto rotulo = [&] { r.lblRegistro = r.pnNavegar->Add<web::Label>("lblRegistro", "0/0"); };
  r.btnPrimeiro = r.pnNavegar->Add<web::Button>("btnPrimeiro", "|<");
  r.btnAnterior = r.pnNavegar->Add<web::Button>("btnAnterior", "<");
  if (!rotulo_no_fim) rotulo();
  r.btnProximo = r.pnNavegar->Add<web::Button>("btnProximo", ">");
  r.btnUltimo = r.pnNavegar->Add<web::Button>("btnUltimo", ">|");
  const std::pair<web::Button*, int> setas[] = {
      {r.btnPrimeiro, -2}, {r.btnAnterior, -1}, {r.btnProximo, 1}, {r.btnUltimo, 2}};
  for (const auto& [b, passo] : setas) {
    b->SetTag(1);
    // Each handler keeps its own copy of `navega`, since the parameter is gone once this function
    // returns.
    b->OnClick = [navega, passo = passo] { navega(passo); };
  }
  if (rotulo_no_fim) rotulo();
  r.btnSalvar = pnRodape->Add<web::Button>("btnSalvar", "Salvar");
  r.btnSalvar->SetWaitText("Aguarde ...");
  r.btnCancelar = pnRodape->Add<web::Button>("btnCancelar", "Cancelar");
  r.btnSair = pnRodape->Add<web::Button>("btnSair", "Sair");
  return pnRodape;
}

}  // namespace orv
