// Values for the filter controls of the report forms' definitions.
#pragma once

#include <string>

#include "reports/forms/u_definicao_relatorio.h"

namespace orv::test {

// A value for every filter control of a report form, so that every condition is on and every source read.
inline std::string ValorFiltro(const TDefinicaoRelatorio& d, const std::string& controle) {
  // The account filter panel's edits.
  if (controle == "edMes") return "03/2025";
  if (controle == "edConvenio" || controle == "edContaDe" || controle == "edConta") return "1";
  if (controle == "edContaAte") return "2";
  for (const TFiltro& f : d.filtros) {
    if (controle != f.nome) continue;
    switch (f.tipo) {
      case TipoFiltro::Competencia: return "01/2025";
      case TipoFiltro::Data: return "01/01/2025";
      case TipoFiltro::ListaCodigos: return f.numerico ? "1, 2" : "0301, 04%";
      case TipoFiltro::CodigoUnico: return "0301";
      case TipoFiltro::Combo: return "0";
      case TipoFiltro::Caixa: return "S";
      case TipoFiltro::Contas: return "";
    }
  }
  return "S";
}

}  // namespace orv::test
