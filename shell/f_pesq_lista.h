// TfrmPesq_Lista: picks one line of a fixed list the caller gives, each a code, ";" and a name.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

struct TfrmPesq_ListaDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmPesq_Lista : public TfrmPesq_ListaDados, public web::Form {
 public:
  TfrmPesq_Lista();

  std::vector<std::string> FLista;

  web::DBGrid* dbgLista;
  web::Label* pnRecNo;
  web::Button* btnOk;
  web::Button* btnCancelar;

  void UniFormShow();

 private:
  void Confirma();
};

// The session's shared instance.
TfrmPesq_Lista& frmPesq_Lista();

}  // namespace orv
