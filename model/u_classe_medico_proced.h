// SUS procedures a professional performs in a lotation (table MEDICO_PROCED).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TMedico_proced final : public TClasse_Base {
 public:
  static const TMedico_proced& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
