// Questionnaires of the care screens (table QUESTIONARIO).
#pragma once

#include "model/u_classe_base.h"

namespace orv {

class TQuestionario final : public TEntidade<TQuestionario> {
 public:
  TQuestionario();
};

}  // namespace orv
