// A minimal consultation guide, written through the frame's writer, codes and value forms, for the
// frame's tests until the guide routines come.
#pragma once

#include <string>

#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv::test {

struct GuiaTeste {
  int conta = 1;
  std::string nome = "MARIA DA SILVA";
  std::string cbo = "225125";
  std::string conselho = "CRM";
  std::string uf = "MG";
  std::string valor = "85.5";
  std::string observacao;
};

// The consultation pass, for the versions whose table has none.
const TPassoTiss& PassoConsultaTeste();

void EscreveGuiaConsultaTeste(TMensagemTiss& m, const GuiaTeste& g);

}  // namespace orv::test
