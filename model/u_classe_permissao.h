// Rights (table PERMISSAO): one action of one module granted to a user or profile.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TPermissao final : public TClasse_Base {
 public:
  static const TPermissao& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
