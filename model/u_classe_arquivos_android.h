// Database files handed to the mobile app (table ARQUIVOS_ANDROID).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TArquivos_android final : public TEntidade<TArquivos_android> {
 public:
  TArquivos_android();
};

}  // namespace orv
