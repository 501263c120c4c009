/*
 * Builds the births dialog and ties its controls to a dataset by name: each data control is called
 * "rn" plus its column, and SetDataSource finds it again by that name. The caller is expected to
 * bind a row before showing the form. MostraFilhos then shows as many newborn tabs as NRO_VIVOS
 * asks for, on showing and whenever the user leaves that field.
 */
#include "hospital/f_registro_nascimento.h"

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"

namespace orv {

namespace {

struct Campo {
  const char* coluna;
  const char* rotulo;
  bool data = false;
};

// Both the constructor and SetDataSource run through these lists, so a column added here gets its
// control and its binding together.
const Campo kNascidos[] = {{"NRO_VIVOS", "Vivos"}, {"NRO_MORTOS", "Mortos"}};
const Campo kSaidas[] = {{"NRO_ALTAS", "Alta"}, {"NRO_TRANSF", "Transf."}, {"NRO_OBITOS", "Óbito"}};

// Columns of newborn n (1 to 5): the first without a number after the name.
std::string Coluna(const char* nome, int n) { return n == 1 ? nome : nome + std::to_string(n); }

}  // namespace

TfrmRN& frmRN() { return web::Session::Current().Single<TfrmRN>(); }

TfrmRN::TfrmRN() : web::Form("frmRN") {
  SetCaption(".: Parto ou Cesariana");
  Add<web::DBEdit>("rnPRE_NATAL")->SetFieldLabel("Cartão SISPRENATAL");
  auto* nascidos = Add<web::Panel>("pnNascidos", web::Panel::Direction::kRow);
  nascidos->SetTitle("Nº de Nascidos");
  for (const Campo& c : kNascidos) nascidos->Add<web::DBEdit>(std::string("rn") + c.coluna)->SetFieldLabel(c.rotulo);
  auto* saidas = Add<web::Panel>("pnSaidas", web::Panel::Direction::kRow);
  saidas->SetTitle("Nº de Saídas");
  for (const Campo& c : kSaidas) saidas->Add<web::DBEdit>(std::string("rn") + c.coluna)->SetFieldLabel(c.rotulo);
  auto* registro = Add<web::Panel>("pnRegistro");
  registro->SetTitle("Informações de Registro dos Nascidos Vivos");
  pcFilhos = registro->Add<web::PageControl>("pcFilhos");
  // Page 1 holds rnNRO_DECL_NASCTO and page 3 rnNRO_DECL_NASCTO3. The names must agree with the
  // list in SetDataSource, or the control stays unbound.
  for (int n = 1; n <= 5; ++n) {
    web::TabSheet* t = pcFilhos->AddPage("tsFilho" + std::to_string(n), "   Filho " + std::to_string(n) + "   ");
    tsFilho[n - 1] = t;
    t->Add<web::DBEdit>("rn" + Coluna("NRO_DECL_NASCTO", n))->SetFieldLabel("Nº Decl. Nascimento");
    t->Add<web::DBDateEdit>("rn" + Coluna("DATA_EMISSAO_RN", n))->SetFieldLabel("Data Emissão");
    t->Add<web::DBEdit>("rn" + Coluna("NRO_MATRICULA_RN", n))->SetFieldLabel("Matrícula do RN");
  }
  btnSalvar = Add<web::Button>("btnSalvarRN", "Salvar");
  // The button just ends the dialog with mrOk; nothing in this form posts or saves the row, which
  // is left to the caller.
  btnSalvar->SetModalResult(web::mrOk);
  if (auto* vivos = dynamic_cast<web::InputControl*>(FindComponent("rnNRO_VIVOS")))
    vivos->OnExit = [this] { MostraFilhos(); };
  OnShow = [this] { UniFormShow(); };
}

// The dataset is kept as a plain pointer and not owned, so it has to outlive the binding or be
// released by a call with null. A column whose control is not found is skipped.
void TfrmRN::SetDataSource(data::TClientDataSet* DataSource) {
  ds_ = DataSource;
  std::vector<std::string> colunas = {"PRE_NATAL"};
  for (const Campo& c : kNascidos) colunas.push_back(c.coluna);
  for (const Campo& c : kSaidas) colunas.push_back(c.coluna);
  for (int n = 1; n <= 5; ++n)
    for (const char* nome : {"NRO_DECL_NASCTO", "DATA_EMISSAO_RN", "NRO_MATRICULA_RN"}) colunas.push_back(Coluna(nome, n));
  for (const std::string& coluna : colunas) {
    web::Control* c = FindComponent("rn" + coluna);
    if (auto* e = dynamic_cast<web::DBEdit*>(c))
      e->SetField(ds_ ? web::DataField(*ds_, coluna) : nullptr);
    else if (auto* d = dynamic_cast<web::DBDateEdit*>(c))
      d->SetField(ds_ ? web::DataField(*ds_, coluna) : nullptr);
  }
}

void TfrmRN::UniFormShow() {
  if (web::Control* c = FindComponent("rnPRE_NATAL")) c->SetFocus();
  MostraFilhos();
}

// Everything is hidden first, so each early return (no open dataset, missing or empty field, text
// that is no number, zero or less) leaves no newborn page on view.
void TfrmRN::MostraFilhos() {
  pcFilhos->SetVisible(false);
  for (web::TabSheet* t : tsFilho) t->SetTabVisible(false);
  const data::TField* f = ds_ && ds_->Active() ? ds_->FindField("NRO_VIVOS") : nullptr;
  if (!f || f->IsNull() || Trim(f->AsString()).empty()) return;
  const std::optional<int> vivos = TryStrToInt(Trim(f->AsString()));
  if (!vivos || *vivos <= 0) return;
  pcFilhos->SetVisible(true);
  // With 2 live births, tabs 1 and 2 show; with 7, all five do, as there are no more pages.
  for (int n = 1; n <= 5; ++n) tsFilho[n - 1]->SetTabVisible(*vivos >= n);
  pcFilhos->SetActivePage(tsFilho[0]);
}

}  // namespace orv
