/*
 * Shows a modal dialog in which the user picks a health unit. UniFormShow loads the units into
 * cdsUnidades, which the grid, both search boxes and the Ok button then share; its current row is
 * the choice. vUsuario_Codigo and vTroca are read while the form is in use, so they have to be set
 * before it is shown. Ok writes the log entries and closes with mrOk, and UnidadeEscolhida then
 * gives the code of the current row.
 */
#include "shell/f_escolhe_unidade.h"

#include "model/u_classe_caduni.h"
#include "platform/base/text.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmEscolhe_Unidade::TfrmEscolhe_Unidade() : web::Form("frmEscolhe_Unidade") {
  SetCaption(".: Escolha uma Unidade de Saúde");
  pnLocalizar = Add<web::Panel>("pnLocalizar", web::Panel::Direction::kRow);
  pnLocalizar->SetTitle(" Localizar ");
  edCodigo = pnLocalizar->Add<web::Edit>("edCodigo");
  edCodigo->SetFieldLabel("Código");
  edNome = pnLocalizar->Add<web::Edit>("edNome");
  edNome->SetFieldLabel("Nome");
  dbgUnidades = Add<web::DBGrid>("dbgUnidades");
  dbgUnidades->SetReadOnly(true);
  dbgUnidades->SetPaged(false);
  // A click on a title sorts the list by that column.
  auto& codigo = dbgUnidades->AddColumn("CD_UNIDADE", "Código", 75);
  codigo.Alignment = data::TAlignment::Right;
  codigo.Sortable = true;
  dbgUnidades->AddColumn("NOMEFANTASIA", "Nome", 400).Sortable = true;
  dbgUnidades->AddColumn("CNES", "CNES", 70).Sortable = true;
  auto* barra = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnOk = barra->Add<web::Button>("btnOk", "Ok");
  btnOk->SetWaitText("Aguarde...");
  btnCancelar = barra->Add<web::Button>("btnCancelar", "Cancelar");

  btnOk->OnClick = [this] { btnOkClick(); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  // Double click, Enter and Escape in the list all confirm the highlighted unit.
  dbgUnidades->OnDblClick = [this] { btnOkClick(); };
  dbgUnidades->OnEnterKey = [this] { btnOkClick(); };
  dbgUnidades->OnEscapeKey = [this] { btnOkClick(); };
  edCodigo->OnChange = [this] { edCodigoChange(); };
  edNome->OnChange = [this] { edNomeChange(); };
  OnShow = [this] { UniFormShow(); };
}

TfrmEscolhe_Unidade::~TfrmEscolhe_Unidade() { cdsUnidades.Close(); }

void TfrmEscolhe_Unidade::UniFormShow() {
  Tdm& d = dm();
  TuMM& mm = UniMainModule();
  // At start a unit left is logged when the chooser opens; on a change only once a new one is taken.
  if (!vTroca && d.cdsUA.Active() && d.cdsUA.RecordCount() > 0)
    d.Log_Logout_Modulo(mm.US_CODIGO, mm.US_LOGIN, d.cdsUA.FieldByName("NOMEFANTASIA").AsString(),
                        d.cdsUA.FieldByName("CD_UNIDADE").AsString(), mm.ZAV_MODULO);
  d.cdsGet_Data.CommandText = TCaduni::Classe().Get_SQL(kSGBD, 8);
  d.cdsGet_Data.Params = {{"CODIGO", data::Variant(vUsuario_Codigo)}};
  d.OpenSetDataTo(d.cdsGet_Data, cdsUnidades);
  // Query 8 is bound to the user's code. When it yields no unit, the list falls back to query 6,
  // which runs without parameters, so CODIGO is cleared first.
  if (cdsUnidades.RecordCount() == 0) {
    d.cdsGet_Data.CommandText = TCaduni::Classe().Get_SQL(kSGBD, 6);
    d.cdsGet_Data.Params.clear();
    d.OpenSetDataTo(d.cdsGet_Data, cdsUnidades);
  }
  // cdsGet_Data belongs to the data module, not to this form, so CODIGO must not be left behind
  // for its next use.
  d.cdsGet_Data.Params.clear();
  // Besides the order of the list, this sets the column that edNomeChange searches.
  cdsUnidades.SetIndexFieldNames("NOMEFANTASIA");
  cdsUnidades.First();
  dbgUnidades->SetDataSet(&cdsUnidades);
  pnLocalizar->SetVisible(cdsUnidades.RecordCount() > 1);
}

void TfrmEscolhe_Unidade::btnOkClick() {
  // With no row there is no unit to log in to; the form stays open because no modal result is set.
  if (!cdsUnidades.Active() || cdsUnidades.RecordCount() == 0) {
    MostraMensagem("Não foi selecionada nenhuma Unidade!", 2);
    return;
  }
  Tdm& d = dm();
  TuMM& mm = UniMainModule();
  // On a change of unit the logout is written before the login, while cdsUA still describes the
  // unit being left.
  if (vTroca && d.cdsUA.Active() && d.cdsUA.RecordCount() > 0)
    d.Log_Logout_Modulo(mm.US_CODIGO, mm.US_LOGIN, d.cdsUA.FieldByName("NOMEFANTASIA").AsString(),
                        d.cdsUA.FieldByName("CD_UNIDADE").AsString(), mm.ZAV_MODULO);
  d.Log_Login_Modulo(mm.US_CODIGO, mm.US_LOGIN, cdsUnidades.FieldByName("NOMEFANTASIA").AsString(),
                     cdsUnidades.FieldByName("CD_UNIDADE").AsString(), mm.ZAV_MODULO);
  SetModalResult(web::mrOk);
}

void TfrmEscolhe_Unidade::edCodigoChange() {
  std::string codigo = Trim(edCodigo->Text());
  if (codigo.empty() || !cdsUnidades.Active()) return;
  try {
    // stoll throws on "abc" and on a number too large for it, and both end in the catch below;
    // "12x" is read as 12.
    cdsUnidades.Locate("CD_UNIDADE", data::Variant(std::stoll(codigo)));
  } catch (const std::exception&) {
    // Not a code: nothing moves.
  }
}

void TfrmEscolhe_Unidade::edNomeChange() {
  std::string nome = UpperAscii(Trim(edNome->Text()));
  if (!cdsUnidades.Active()) return;
  // Emptying the box brings back the full list.
  if (nome.empty()) {
    cdsUnidades.SetFiltered(false);
    return;
  }
  // The search runs on the column the list is sorted by, or on NOMEFANTASIA when no index is set.
  std::string campo = cdsUnidades.IndexFieldNames().empty() ? "NOMEFANTASIA" : cdsUnidades.IndexFieldNames();
  std::string valor;
  // Quotes are doubled so that a typed one does not end the literal: d'avila becomes NOMEFANTASIA
  // LIKE '%D''AVILA%'.
  for (char c : nome) valor += c == '\'' ? std::string("''") : std::string(1, c);
  try {
    cdsUnidades.SetFilter(campo + " LIKE '%" + valor + "%'");
    cdsUnidades.SetFiltered(true);
  } catch (const std::exception&) {
    MostraMensagem("Conteúdo inválido para pesquisa!", 2);
  }
}

// A result of 0 means that the list is closed or empty.
int TfrmEscolhe_Unidade::UnidadeEscolhida() const {
  if (!cdsUnidades.Active() || cdsUnidades.RecordCount() == 0) return 0;
  return cdsUnidades.FieldByName("CD_UNIDADE").AsInteger();
}

}  // namespace orv
