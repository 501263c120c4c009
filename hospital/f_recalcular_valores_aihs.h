// The revaluation of a presentation month: every realised procedure of the month's AIHs valued again from
// the unified table's current values, one admission per transaction, with a timed log in the form.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "hospital/u_valoracao_aih.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv {

// Switches the posting rules of a dataset off while it lives, back on when it goes (end, error, close);
// meanwhile its calculated fields are worked out when a row is posted or reached, not again for each
// value the revaluation sets.
class TRegrasDesligadas {
 public:
  explicit TRegrasDesligadas(data::TClientDataSet& cds);
  ~TRegrasDesligadas();
  TRegrasDesligadas(const TRegrasDesligadas&) = delete;
  TRegrasDesligadas& operator=(const TRegrasDesligadas&) = delete;
  void Religa();

 private:
  data::TClientDataSet& cds_;
  data::TClientDataSet::Event regras_;
  bool calcula_ = true;
  bool ligado_ = false;
};

class TfrmRecalcular_Valores_AIH : public web::Form {
 public:
  TfrmRecalcular_Valores_AIH();
  ~TfrmRecalcular_Valores_AIH() override;

  void btnAtualizarClick();
  void UniFormClose();

  web::Edit* edMesApresentacao;
  web::Button* btnAtualizar;
  web::Button* btnSair;
  web::Memo* Memo1;

  data::TClientDataSet cdsAIH{"cdsAIH"};
  data::TClientDataSet cdsIntPReaAux{"cdsIntPReaAux"};
  data::TClientDataSet cdsProced{"cdsProced"};

 private:
  // Log lines are gathered and shown in the memo at each push.
  void Registra(const std::string& linha);
  void Mostra();
  std::string registro_;
  std::map<int64_t, std::optional<aih::ValoresTabela>> tabela_;
  // Revalues the rows of the admission now in dmOvlu's cdsIntPRea.
  void RevaloraInternacao(const Date& internacao);
  TRegrasDesligadas* regras_ = nullptr;
};

TfrmRecalcular_Valores_AIH& frmRecalcular_Valores_AIH();

}  // namespace orv
