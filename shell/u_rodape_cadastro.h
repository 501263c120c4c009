// The footer the register forms share: the arrows through the list and the save, cancel and close buttons.
#pragma once

#include <functional>

namespace orv::web {
class Button;
class Container;
class Label;
class Panel;
}  // namespace orv::web

namespace orv {

// The form's controls of the footer.
struct TRodapeCadastro {
  web::Panel*& pnNavegar;
  web::Button*& btnPrimeiro;
  web::Button*& btnAnterior;
  web::Label*& lblRegistro;
  web::Button*& btnProximo;
  web::Button*& btnUltimo;
  web::Button*& btnSalvar;
  web::Button*& btnCancelar;
  web::Button*& btnSair;
};

// Adds "pnRodape" to `form`: in "pnNavegar" the arrows "|<", "<", ">", ">|" (Tag 1) calling `navega` with
// -2, -1, 1 and 2 and the row label "0/0" between them (after them with `rotulo_no_fim`); then "Salvar"
// (showing "Aguarde ..." while it runs), "Cancelar" and "Sair", which the form wires itself.
web::Panel* MontaRodapeCadastro(web::Container& form, const TRodapeCadastro& r, std::function<void(int)> navega,
                                bool rotulo_no_fim = false);

}  // namespace orv
