/*
 * Shows a dataset owned by the caller and lets the user stop on one of its rows; the choice is
 * simply the dataset's cursor, so nothing is copied back. Binding happens on show and is undone on
 * close, which leaves the form ready for another dataset.
 */
#include "hospital/f_seleciona_aih_apresentacao.h"

#include "platform/web/session.h"

namespace orv {

TfrmSeleciona_Aih_Apresentacao& frmSeleciona_Aih_Apresentacao() {
  return web::Session::Current().Single<TfrmSeleciona_Aih_Apresentacao>();
}

TfrmSeleciona_Aih_Apresentacao::TfrmSeleciona_Aih_Apresentacao() : web::Form("frmSeleciona_Aih_Apresentacao") {
  SetCaption(".: Escolha o mês de Apresentação da Internação");
  dbgApresentacoes = Add<web::DBGrid>("dbgApresentacoes");
  dbgApresentacoes->SetReadOnly(true);
  dbgApresentacoes->SetPaged(true);
  dbgApresentacoes->SetPageSize(10);
  dbgApresentacoes->AddColumn("APRESENTACAO", "Apresentação");
  dbgApresentacoes->AddColumn("FLG_REAPRESENTACAO", "Reapresentação");
  dbgApresentacoes->AddColumn("FLG_GLOSADA", "Glosada");
  lblQuantidade = Add<web::Label>("lblQuantidade", "Quantidade de apresentações: ");
  // Esc runs this too, so mrOk does not tell a confirmation from an escape.
  auto escolhe = [this] { SetModalResult(web::mrOk); };
  dbgApresentacoes->OnDblClick = escolhe;
  dbgApresentacoes->OnEnterKey = escolhe;
  dbgApresentacoes->OnEscapeKey = escolhe;
  OnShow = [this] { UniFormShow(); };
  // Leaving by the window's own close keeps the row under the cursor as well.
  OnClose = [this](web::CloseAction&) { dbgApresentacoes->SetDataSet(nullptr); };
}

TfrmSeleciona_Aih_Apresentacao::~TfrmSeleciona_Aih_Apresentacao() { dbgApresentacoes->SetDataSet(nullptr); }

// Binds again on each show because OnClose unbound the grid. A null or closed Cds is counted as 0.
void TfrmSeleciona_Aih_Apresentacao::UniFormShow() {
  dbgApresentacoes->SetDataSet(Cds);
  lblQuantidade->SetCaption("Quantidade de apresentações: " +
                            std::to_string(Cds && Cds->Active() ? Cds->RecordCount() : 0));
  dbgApresentacoes->SetFocus();
}

}  // namespace orv
