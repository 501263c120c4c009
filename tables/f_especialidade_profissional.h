// A professional's specialties from the caller's own dataset: a plain list to pick from.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmEspecialidade_Profissional : public TfrmPesquisa {
 public:
  TfrmEspecialidade_Profissional();

  // Set by the caller before showing: the dataset the list shows; on OK its current row is the choice.
  void dsLista(data::TClientDataSet* lista);

 protected:
  void AoMostrar() override { dbgLista->SetFocus(); }
  void Pesquisa() override {}
};

TfrmEspecialidade_Profissional& frmEspecialidade_Profissional();

}  // namespace orv
