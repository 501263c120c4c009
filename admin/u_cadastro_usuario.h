// What the user and the profile registers share besides their rights tab and footer: the two pages with
// the search row and the list, the list read again on the same row, the arrows, and the alter and cancel
// buttons' common steps over the session's user row (dm's cdsUsuario).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/form.h"

namespace orv::web {
class Button;
class DBGrid;
class Edit;
class Label;
class MenuItem;
class PageControl;
class Panel;
class TabSheet;
}

namespace orv {

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TCadastroUsuarioDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TCadastroUsuario : protected TCadastroUsuarioDados, public web::Form {
 public:
  // Set by the opener before the form shows: the main menu (its root entry) and the module code. False,
  // with the message, for a module code without a row in the module table.
  bool Prepara(const web::MenuItem* menu, const std::string& modulo);

  virtual void UniFormShow() = 0;
  void btnPesquisaClick();
  // The current row put in edit, the fields enabled and the arrows hidden, then the form's own steps
  // (PreparaAlteracao); "Nenhum registro foi selecionado!" without a row, "Impossível alterar registro!"
  // when the edit fails.
  void btnAlterarClick();
  virtual void btnSalvarClick() = 0;
  // The row's changes dropped and the list's current row read again.
  void btnCancelarClick();

  data::TClientDataSet& Lista() { return cdsLista; }

  std::string vModulo;
  const web::MenuItem* vMenuPrincipal = nullptr;
  std::string vAction;

  web::Button *btnAlterar, *btnSalvar, *btnCancelar, *btnSair;
  web::Panel* pnNavegar;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  web::Label* lblRegistro;
  web::PageControl* pgcPrincipal;
  web::TabSheet *tsVisualizar, *tsCadastro;
  web::Edit* edLogin;
  web::Button* btnPesquisa;
  web::DBGrid* dbgLista;

 protected:
  explicit TCadastroUsuario(const std::string& nome);

  // Adds "pnPrincipal" with the pages "Visualizar" and "Cadastro", and in the first the search row
  // "pnBusca" holding edLogin labelled `rotulo`; the row is returned for the form's own filters.
  web::Panel* MontaPaginas(const char* rotulo);
  // Adds "Pesquisa" to the search row and the read-only list grid under it.
  void MontaGrade(web::Panel& busca);
  // Adds the footer and wires what both registers do alike: alter, save, cancel, close ("Sair"), search
  // (also Enter in edLogin), a double click on the list opening the register's page, a move of the list
  // loading its row, and the show.
  void MontaRodape();

  // Opens the list on `sql` and stays on the row it was on: `depois_de_abrir` runs once it is open and
  // before it is placed; then the row is loaded, or without rows the user row is closed. The arrows show
  // while the list has rows.
  void AbreLista(const std::string& sql, std::vector<data::TParam> params,
                 const std::function<void()>& depois_de_abrir = {});
  void MostraPosicao();
  // While a row is edited the list's page cannot be chosen (the register's page shows); a save or a
  // cancel gives it back.
  void ListaDuranteEdicao(bool editando);

  virtual void Pesquisa() = 0;
  // The list's current row shown in the register.
  virtual void CarregaLinha() = 0;
  // The user row of `codigo` opened in dm's cdsUsuario.
  virtual void AbreRegistro(const data::Variant& codigo) = 0;
  // The form's steps of an alteration once the row is in edit.
  virtual void PreparaAlteracao() = 0;

  bool lista_aberta_ = false;
};

}  // namespace orv
