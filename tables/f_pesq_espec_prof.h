// The occupations (CBO) of a professional's specialties at the working unit: a plain list to pick from.
#pragma once

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Espec_Prof : public TfrmPesquisa {
 public:
  TfrmPesq_Espec_Prof();

  // Set by the caller before each showing: the professional's code.
  std::string vProfissional;

 protected:
  void AoMostrar() override { Pesquisa(); }
  void Pesquisa() override;
};

TfrmPesq_Espec_Prof& frmPesq_Espec_Prof();

}  // namespace orv
