// The TISS batch form: the working unit's accounts of one presentation month, of an insurer or one
// account; the user picks the version and the lot size and the accounts leave in lots; the sent mark
// can be cleared so that they go out again.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "tiss/u_gerador_tiss.h"

namespace orv {

struct TfrmTISSDados {
  data::TClientDataSet cdsContas{"cdsContas"};
  data::TClientDataSet cdsProcR{"cdsProcR"};
  data::TClientDataSet cdsHonorarios{"cdsHonorarios"};
};

class TfrmTISS : public TfrmTISSDados, public web::Form {
 public:
  TfrmTISS();
  ~TfrmTISS() override;

  void UniFormShow();
  void UniFormClose();
  // Reads the list again with the current filters; false (after telling the user) when a filter is missing.
  bool AtualizarLista();
  // Marks the next lot: up to `limite` rows in list order not yet tried in this run (the run's lot is
  // those rows); the rows marked.
  int Selecionar(int limite);
  // After a lot: its accounts in `enviadas` leave the list in memory, the others stay marked 'S'.
  void TiraEnviadas(const std::set<int>& enviadas);
  // Clears the sent mark of every listed account in one transaction; false after showing the error.
  bool ReenviarTodas();
  void btnGerarClick();
  void cbLoteChange();
  void cbNaoEnviadasClick();

  bool Faturar_FA_Servico = false;
  bool Mais_Que_Limite = false;
  std::string Lotes_Gerados;

  web::Edit *edMes, *edConvenio, *edConta, *edLote;
  web::Label* lbLote;
  web::Button *btnBusca_Convenio, *btnBusca_Conta, *btnAbrir, *btnGerar, *btnSair;
  web::CheckBox *cbNaoEnviadas, *chZipar;
  web::ComboBox *cbTiss, *cbLote;
  web::DBGrid* dbgContas;
  web::PopupMenu* pmGrid;

 private:
  // One generator run over the rows marked 'N'; false when the run stopped (its message shown).
  bool Gera(const TVersaoTiss& versao, std::vector<TLoteTiss>& lotes, std::vector<int>& sem_guia,
            std::vector<std::string>& avisos);
  bool Reenvia(const std::vector<int>& contas);
  void AlternaMarca();
  void MarcaTodos(const char* marca);
  // The run's place in the list: the rows at its front tried and kept, and the current lot's rows.
  int guardadas_ = 0, lote_primeira_ = 0, lote_linhas_ = 0;
};

TfrmTISS& frmTISS();

}  // namespace orv
