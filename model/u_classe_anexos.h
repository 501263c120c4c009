// The bytes of a patient document (table ANEXOS of the photo database, keyed as TDocumento_anexo).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/u_classe_base.h"
#include "platform/data/dataset.h"

namespace orv {

class TAnexos final : public TEntidade<TAnexos> {
 public:
  TAnexos();
  // Index 3 over the documents `ids`: one parameter per key, added to `params`.
  static std::string PorChaves(const std::vector<int64_t>& ids, std::vector<data::TParam>& params);
};

}  // namespace orv
