// A product's stock in a unit, with its quantities and prices (table ESTOQUE).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TEstoque final : public TEntidade<TEstoque> {
 public:
  TEstoque();
  // The Brasindice unit price some texts join is not written either.
  void SetProviderFlags(data::TDeltaRecord& sqlDS) const override;
  void SetProviderFlags(data::TClientDataSet& sqlDS) const override;
};

}  // namespace orv
