// Stock products: medicines and materials (table CADEST).
#pragma once

#include "shell/u_classe_base.h"

namespace orv {

class TCadest final : public TClasse_Base {
 public:
  static const TCadest& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
