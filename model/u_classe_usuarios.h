// Users and profiles (table USUARIOS): a profile is a row with FLG_PERFIL = 'S', a user names its profile in
// CD_PERFIL.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario final : public TClasse_Base {
 public:
  static const TUsuario& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
