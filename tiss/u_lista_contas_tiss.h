// The batch form's account list: the list query of the account entity with the form's filters, every
// typed value bound.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv {

struct TFiltroContasTiss {
  int unidade = 0;
  std::string apresentacao;          // "MM/YYYY"
  std::optional<int> convenio;
  std::optional<int> conta;
  bool nao_enviadas = true;
  std::optional<int> lote;           // only when not nao_enviadas
};

// The SQL text and its parameters, ordered by account.
std::string SqlContasTiss(const TFiltroContasTiss& filtro, std::vector<data::TParam>& params);

}  // namespace orv
