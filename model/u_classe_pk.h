// The key table: one counter per row.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPk final : public TClasse_Base {
 public:
  static const TPk& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override { return {"TABELA"}; }
};

// Texts over the Firebird system tables.
class TRdbdatabase final {
 public:
  static std::string Get_SQL(const std::string& SGBD, int TipoSQL);
};

}  // namespace orv
