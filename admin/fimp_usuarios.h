// The user list print dialog (TfimpUsuarios), opened by the user register with its current list.
#pragma once

#include <string>

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

class TfimpUsuarios : public web::Form {
 public:
  TfimpUsuarios();

  void BitImprimirClick();
  void BitLayoutClick();

  // The register's list query and its values, and the module.
  std::string _SQL, _NOME, _OPCAO, _MODULO;

  web::Label* lblTitulo;
  web::Button *BitImprimir, *BitLayout, *BitSair;
};

}  // namespace orv
