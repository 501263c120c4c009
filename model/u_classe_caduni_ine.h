// A health unit's family-health teams, one per team code INE (table CADUNI_INE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TCaduni_ine final : public TClasse_Base {
 public:
  static const TCaduni_ine& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
};

}  // namespace orv
