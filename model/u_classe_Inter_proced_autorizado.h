// Procedures authorised for an admission (table INTER_PROCED_AUTORIZADO).
#pragma once

#include "shell/u_classe_base.h"

namespace orv {

class TInter_proced_autorizado final : public TClasse_Base {
 public:
  static const TInter_proced_autorizado& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
