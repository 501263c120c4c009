// A user's A1 certificates (table USUARIO_CERTIFICADO); the table holds no password.
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TUsuario_certificado final : public TClasse_Base {
 public:
  static const TUsuario_certificado& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
};

}  // namespace orv
