// Launches of an insurer account (table CONTAS_LANCTOS).
#pragma once

#include "shell/u_classe_base.h"

namespace orv {

class TContas_lanctos final : public TClasse_Base {
 public:
  static const TContas_lanctos& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  // The presentation of every field, then no field left required.
  void SetFieldsProperties(data::TClientDataSet& CDS) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
