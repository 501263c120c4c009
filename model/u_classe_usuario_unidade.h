// The health units a user may work in (table USUARIO_UNIDADE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario_Unidade final : public TClasse_Base {
 public:
  static const TUsuario_Unidade& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
