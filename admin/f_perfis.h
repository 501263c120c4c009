// The profile register (TfrmPerfis): the module's profiles listed by their module-access row, a
// profile's description and its rights in the module. It neither creates nor deletes profiles, and
// shows a profile's colour without changing it.
#pragma once

#include "admin/u_cadastro_usuario.h"
#include "admin/u_direitos.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"

namespace orv {

class TfrmPerfis : public TCadastroUsuario {
 public:
  TfrmPerfis();
  ~TfrmPerfis() override;

  void UniFormShow() override;
  void btnSalvarClick() override;

  web::DBEdit *dbeNOME, *dbeCOR_GRID;
  web::Button* btnCor;
  // The rights tab: its buttons, grid and handlers.
  TAbaDireitos AbaDireitos;

 private:
  void Pesquisa() override;
  void CarregaLinha() override;
  void AbreRegistro(const data::Variant& codigo) override;
  void PreparaAlteracao() override;
  // The signed-in user may change profiles: his row of the register's action grants alter; without it,
  // only while no row of his names an action of the module.
  bool DireitoAlterar();
  bool PodeAlterar();
};

TfrmPerfis& frmPerfis();

}  // namespace orv
