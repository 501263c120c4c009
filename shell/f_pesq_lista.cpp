/*
 * Runs a modal picker over the lines in FLista. Each showing rebuilds the rows of cdsLista from
 * that vector, and the grid, the position label and the Ok button follow the data set. The caller
 * must fill FLista before showing the form, because UniFormShow reads it at that moment.
 */
#include "shell/f_pesq_lista.h"

#include "platform/web/session.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmPesq_Lista::TfrmPesq_Lista() : Form("frmPesq_Lista") {
  SetCaption("Pesquisa");
  SetWidth(514);
  SetHeight(351);
  dbgLista = Add<web::DBGrid>("dbgLista");
  dbgLista->SetAlign(web::Align::Client);
  dbgLista->SetReadOnly(true);
  dbgLista->SetPaged(false);
  dbgLista->SetPageSize(12);
  dbgLista->AddColumn("CODIGO", "Código", 70);
  dbgLista->AddColumn("NOME", "Nome", 400);
  dbgLista->SetDataSet(&cdsLista);
  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  pnRecNo = rodape->Add<web::Label>("pnRecNo", "0/0");
  btnOk = rodape->Add<web::Button>("btnOk", "Ok");
  btnOk->SetModalResult(web::mrOk);
  btnOk->SetEnabled(false);
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");  // Esc presses it

  dbgLista->OnEnterKey = [this] { Confirma(); };
  dbgLista->OnDblClick = [this] { Confirma(); };
  dbgLista->OnEscapeKey = [this] { SetModalResult(web::mrCancel); };
  cdsLista.AfterScroll = [this](data::TClientDataSet& ds) { MostraPosicao(ds, *pnRecNo); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmPesq_Lista::Confirma() {
  // Enter and double click arrive even with no rows, so the Ok button's state decides.
  if (btnOk->Enabled()) SetModalResult(web::mrOk);
}

void TfrmPesq_Lista::UniFormShow() {
  Tdm& d = dm();
  // The query only lends its two column definitions; the row it brings is deleted before the list
  // goes in.
  d.cdsGet_Data.CommandText =
      "SELECT CAST(NULL AS VARCHAR(10)) AS CODIGO,CAST(NULL AS VARCHAR(100)) AS NOME FROM RDB$DATABASE";
  d.cdsGet_Data.Params.clear();
  d.OpenSetDataTo(d.cdsGet_Data, cdsLista);
  cdsLista.First();
  while (!cdsLista.IsEmpty()) cdsLista.Delete();
  for (const std::string& linha : FLista) {
    size_t sep = linha.find(';');
    cdsLista.Append();
    // Only the first ";" splits: "12;Ana;Lima" gives code "12" and name "Ana;Lima". A line without
    // one becomes a name with an empty code.
    cdsLista.FieldByName("CODIGO").SetAsString(sep == std::string::npos ? std::string() : linha.substr(0, sep));
    cdsLista.FieldByName("NOME").SetAsString(sep == std::string::npos ? linha : linha.substr(sep + 1));
    cdsLista.Post();
  }
  cdsLista.First();
  MostraPosicao(cdsLista, *pnRecNo);
  dbgLista->SetFocus();
  btnOk->SetEnabled(!cdsLista.IsEmpty());
}

TfrmPesq_Lista& frmPesq_Lista() { return web::Session::Current().Single<TfrmPesq_Lista>(); }

}  // namespace orv
