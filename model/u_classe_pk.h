// The key table: one counter per row.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPk final : public TEntidade<TPk> {
 public:
  TPk();
};

// Texts over the Firebird system tables.
class TRdbdatabase final {
 public:
  static std::string Get_SQL(const std::string& SGBD, int TipoSQL);
};

}  // namespace orv
