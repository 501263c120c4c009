// The accounts a TISS run refused, each with its guide, element and reason, shown modally after it.
#pragma once

#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "tiss/u_mensagem_tiss.h"

namespace orv {

struct TfrmTISS_ErrosDados {
  data::TClientDataSet cdsErros{"cdsErros"};
};

class TfrmTISS_Erros : public TfrmTISS_ErrosDados, public web::Form {
 public:
  explicit TfrmTISS_Erros(const std::vector<TProblemaTiss>& problemas);
  ~TfrmTISS_Erros() override;

  web::Label* lbTitulo;
  web::DBGrid* dbgErros;
  web::Button* btnFechar;
};

}  // namespace orv
