/*
 * Builds the diagnosis search from the typed text and, while a procedure is set and the box is
 * ticked, a join that keeps just the diagnoses linked to it. When shown with a procedure,
 * AoMostrar searches at once and lets the result decide where the focus goes. The same
 * vProcedimento drives the panel and the query, so it must be set before the dialog is shown.
 */
#include "tables/f_pesq_cid.h"

#include "model/u_classe_cid.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

const std::string kCompativeis = " Mostrar somente CIDs compatíveis com o procedimento: ";

}  // namespace

TfrmPesq_CID& frmPesq_CID() { return web::Session::Current().Single<TfrmPesq_CID>(); }

TfrmPesq_CID::TfrmPesq_CID()
    : TfrmPesquisa({.nome = "frmPesq_CID",
                    .caption = "Localizando CIDs",
                    .tela = "PESQ_CID",
                    .campos = {"Descrição", "Código"},
                    .colunas = {{"CD_CID", "Código"}, {"DESCRICAO", "Descrição"}}}) {
  pnAdicional->SetTitle("Filtro Adicional ");
  cxCompativeis = pnAdicional->Add<web::CheckBox>("cxCompativeis", kCompativeis);
  cxCompativeis->SetTag(1);
  cxCompativeis->SetChecked(true);
}

void TfrmPesq_CID::AoMostrar() {
  if (Trim(vProcedimento).empty()) {
    pnAdicional->SetVisible(false);
    edConteudo->SetFocus();
    return;
  }
  cxCompativeis->SetCaption(kCompativeis + vProcedimento);
  cxCompativeis->SetChecked(true);
  pnAdicional->SetVisible(true);
  Pesquisa();
  if (!cdsPesquisa.IsEmpty()) {
    dbgLista->SetFocus();
  } else {
    // Nothing compatible was found, so the box is cleared and the next search runs without the
    // procedure's join.
    cxCompativeis->SetChecked(false);
    edConteudo->SetFocus();
  }
}

void TfrmPesq_CID::Pesquisa() {
  std::string select = TCid::Classe().Get_SQL(kSGBD, 0);
  std::string where = " WHERE (C.FLG_ATIVO = 'S') ";
  std::vector<data::TParam> params;
  const std::string coluna = cmbCampo->ItemIndex() == 1 ? "C.CD_CID" : "C.DESCRICAO";
  const std::string texto = Trim(edConteudo->Text());
  if (!texto.empty()) {
    where += " AND " + Semelhante(coluna) + " ";
    params.push_back({"CONTEUDO", data::Variant(Padrao(UpperCase(texto)))});
  }
  if (!Trim(vProcedimento).empty() && cxCompativeis->Checked()) {
    // The WHERE condition on PC.CD_PROCED drops the unmatched rows, so this left join acts as an
    // inner one.
    select += " LEFT JOIN PC PC ON PC.CD_CID = C.CD_CID ";
    where += " AND PC.CD_PROCED = :CD_PROCED ";
    params.push_back({"CD_PROCED", data::Variant(vProcedimento)});
  }
  AbreLista(select + where + " ORDER BY C.CD_CID ", std::move(params), "CD_CID");
}

}  // namespace orv
