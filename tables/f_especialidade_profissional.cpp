/*
 * Turns the shared search form into a bare pick list: the constructor hides the search extras and
 * leaves the grid unbound, and dsLista later supplies the rows.
 */
#include "tables/f_especialidade_profissional.h"

#include "platform/web/session.h"

namespace orv {

// One instance serves the session, so each caller must bind its own dataset again before showing
// it.
TfrmEspecialidade_Profissional& frmEspecialidade_Profissional() {
  return web::Session::Current().Single<TfrmEspecialidade_Profissional>();
}

TfrmEspecialidade_Profissional::TfrmEspecialidade_Profissional()
    : TfrmPesquisa({.nome = "frmEspecialidade_Profissional",
                    .caption = ".: Especialidades do Profissional .",
                    .colunas = {{"CD_ESPEC", "Código"}, {"ESPECIFICACAO", "Descrição"}, {"CD_CBO", "CBO"}},
                    .busca = false}) {
  pnAdicional->SetVisible(false);
  pnRecNo->SetVisible(false);
  dbgLista->SetPaged(false);
  dbgLista->SetDataSet(nullptr);
  btnok->SetCaption("OK");
  btnok->SetEnabled(true);
  btnok->OnClick = [this] { SetModalResult(web::mrOk); };
}

void TfrmEspecialidade_Profissional::dsLista(data::TClientDataSet* lista) { dbgLista->SetDataSet(lista); }

}  // namespace orv
