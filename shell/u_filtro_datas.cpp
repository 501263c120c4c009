/*
 * Checks the boxes in the order given and stops at the first bad one, so that a single message
 * appears.
 */
#include "shell/u_filtro_datas.h"

#include "platform/web/controls.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"

namespace orv {

bool DatasDoFiltroValidas(std::initializer_list<web::DateEdit*> Datas) {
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
