// The competence lookup: the billing months by "month/year"; "Novo" opens the competence register for
// one quick insert.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Competencia : public TfrmPesquisa {
 public:
  TfrmPesq_Competencia();

  void btnIncluirClick();

  web::Button* btnIncluir;

 protected:
  void AoMostrar() override;
  void Pesquisa() override;
};

TfrmPesq_Competencia& frmPesq_Competencia();

}  // namespace orv
