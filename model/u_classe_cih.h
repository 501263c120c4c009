// CIH rows: the hospital admission communication of an insurer attendance (table CIH).
#pragma once

#include "shell/u_classe_base.h"

namespace orv {

class TCih final : public TClasse_Base {
 public:
  static const TCih& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
