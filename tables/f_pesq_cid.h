// The CID-10 lookup, optionally limited to the diagnoses compatible with a procedure.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_CID : public TfrmPesquisa {
 public:
  TfrmPesq_CID();

  // Set by the caller before each showing: the procedure of the row being edited, possibly empty.
  std::string vProcedimento;

  web::CheckBox* cxCompativeis;

 protected:
  void AoMostrar() override;
  void Pesquisa() override;
};

TfrmPesq_CID& frmPesq_CID();

}  // namespace orv
