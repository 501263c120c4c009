// The service/classification search: the SIGTAP pairs of TU_SERV_CLASS, or those the working unit is
// enabled for, optionally limited to a service and to the pairs allowed for a procedure.
#pragma once

#include <string>

#include "tables/u_pesquisa.h"

namespace orv {

class TfrmPesq_Servico_Classificacao : public TfrmPesquisa {
 public:
  TfrmPesq_Servico_Classificacao();

  // Set by the caller before each showing.
  std::string Servico;        // a service code the list keeps to
  std::string Procedimento;   // a procedure code whose allowed pairs the list keeps to
  std::string Especialidade;  // "000" when empty; the list does not depend on it

  web::CheckBox* chHabilitados;

 protected:
  void AoMostrar() override;
  void Pesquisa() override;
};

TfrmPesq_Servico_Classificacao& frmPesq_Servico_Classificacao();

}  // namespace orv
