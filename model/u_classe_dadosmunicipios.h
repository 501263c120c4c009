// The institution's single settings row (table DADOSMUNICIPIOS, CONT = 1): its data, the suite's switches and
// its A1 certificate.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TDadosMunicipios final : public TClasse_Base {
 public:
  static const TDadosMunicipios& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
