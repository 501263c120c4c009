// Lines of a prescription model (table PRESCRICAO_MODELO_ITEM).
#pragma once

#include "shell/u_classe_base.h"

namespace orv {

class TPrescricao_modelo_item final : public TClasse_Base {
 public:
  static const TPrescricao_modelo_item& Classe();
  std::string Get_SQL(const std::string& SGBD, int TipoSQL) const override;
  void SetFieldProperty(data::TClientDataSet& CDS, const std::string& strFieldName,
                        const std::string& strLookupField) const override;
  std::vector<std::string> CamposChave() const override;
  std::vector<std::string> CamposNaoGravados() const override;
};

}  // namespace orv
