// Lotations (table UNIDADE_PROF_ESPEC): a professional in a unit with a specialty, and the team and territory
// served.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUnidade_prof_espec final : public TClasse_Base {
 public:
  static const TUnidade_prof_espec& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
