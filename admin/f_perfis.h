// The profile register (TfrmPerfis): the module's profiles listed by their module-access row, a
// profile's description and its rights in the module. It neither creates nor deletes profiles, and
// shows a profile's colour without changing it.
#pragma once

#include <string>

#include "admin/u_direitos.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv::web {
class MenuItem;
}

namespace orv {

struct TfrmPerfisDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmPerfis : private TfrmPerfisDados, public web::Form {
 public:
  TfrmPerfis();
  ~TfrmPerfis() override;

  // As the user register's.
  bool Prepara(const web::MenuItem* menu, const std::string& modulo);

  void UniFormShow();
  void btnPesquisaClick();
  void btnAlterarClick();
  void btnSalvarClick();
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
  web::DBEdit *dbeNOME, *dbeCOR_GRID;
  web::Button* btnCor;
  // The rights tab: its buttons, grid and handlers.
  TAbaDireitos AbaDireitos;

 private:
  void Pesquisa();
  void CarregaLinha();
  void Navega(int passo);
  void AbrePerfil(const data::Variant& codigo);
  // The signed-in user may change profiles: his row of the register's action grants alter; without it,
  // only while no row of his names an action of the module.
  bool DireitoAlterar();
  bool PodeAlterar();
  bool lista_aberta_ = false;
};

TfrmPerfis& frmPerfis();

}  // namespace orv
