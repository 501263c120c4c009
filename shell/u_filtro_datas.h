// The date boxes of a search's filter, checked before the search runs.
#pragma once

#include <initializer_list>

#include "platform/web/controls.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"

namespace orv {

// A filled box that holds no real date gives "Data inválida!" (error), takes the focus and makes the answer
// false, so that the search stops instead of dropping the date.
inline bool DatasDoFiltroValidas(std::initializer_list<web::DateEdit*> Datas) {
  for (web::DateEdit* ed : Datas) {
    if (DataPreenchida(ed->Text()) && !ed->GetDate()) {
      MostraMensagem("Data inválida!", 1);
      ed->SetFocus();
      return false;
    }
  }
  return true;
}

}  // namespace orv
