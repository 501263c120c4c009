// Per-user, per-screen options (table USUARIO_PREFERENCIA); screen and option kept in upper case.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario_preferencia final : public TClasse_Base {
 public:
  static const TUsuario_preferencia& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
};

}  // namespace orv
