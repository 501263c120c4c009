/*
 * A modal search dialog whose texts, combos and grid columns come from its definition. Showing it
 * restores the combos' last choices from the user's preferences, and closing it stores them again.
 * A search goes from the button or Enter to Pesquisa; the helpers here build its pattern and
 * conditions and open the list, and the dataset's events keep the position label current.
 */
#include "tables/u_pesquisa.h"

#include <charconv>

#include "shell/u_configura_form.h"
#include "shell/u_sessao.h"

namespace orv {

// Only a whole decimal number within the combo counts: with 3 items "2" gives 2, while "3", "-1"
// and "2x" give 0, the first item. from_chars stops at the first character that is not a digit,
// hence the test that `p` reached the end.
int IndicePreferencia(const std::string& valor, int itens) {
  int indice = 0;
  const char* fim = valor.data() + valor.size();
  auto [p, ec] = std::from_chars(valor.data(), fim, indice);
  if (ec != std::errc() || p != fim || indice < 0 || indice >= itens) return 0;
  return indice;
}

// Bases are initialised before members, so the form reads its name from `def` before def_ moves it
// away; the body must use def_ only.
TfrmPesquisa::TfrmPesquisa(Definicao def) : web::Form(def.nome), def_(std::move(def)) {
  SetCaption(def_.caption);
  auto* pnFiltros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  auto* grpConteudo = pnFiltros->Add<web::Panel>("grpConteudo", web::Panel::Direction::kRow);
  grpConteudo->SetTitle("Informe o conteúdo a ser pesquisado");
  cmbCampo = grpConteudo->Add<web::ComboBox>(def_.nome_campo);
  cmbCampo->SetItems(def_.campos);
  cmbCampo->SetItemIndex(0);
  edConteudo = grpConteudo->Add<web::Edit>("edConteudo");
  edConteudo->AddCls("orv-upper");
  btnPesquisa = grpConteudo->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");
  auto* grpOpcoes = pnFiltros->Add<web::Panel>("grpOpcoes", web::Panel::Direction::kRow);
  grpOpcoes->SetTitle("Opções");
  cmbOpcao = grpOpcoes->Add<web::ComboBox>(def_.nome_opcao);
  cmbOpcao->SetItems(def_.opcoes);
  cmbOpcao->SetItemIndex(0);
  pnFiltros->SetVisible(def_.busca);
  pnAdicional = Add<web::Panel>("pnAdicional", web::Panel::Direction::kRow);

  dbgLista = Add<web::DBGrid>("dbgLista");
  // The list takes the dialog's height left between the filters and the buttons, scrolling inside it.
  dbgLista->SetAlign(web::Align::Client);
  dbgLista->SetReadOnly(true);
  for (const auto& [campo, titulo] : def_.colunas) dbgLista->AddColumn(campo, titulo);
  dbgLista->SetDataSet(&cdsPesquisa);

  auto* pnBotoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  pnRecNo = pnBotoes->Add<web::Label>("pnRecNo", "0/0");
  btnok = pnBotoes->Add<web::Button>("btnok", "Ok");
  btnok->SetEnabled(false);
  btncancel = pnBotoes->Add<web::Button>("btncancel", "Cancelar");
  btncancel->AddCls("orv-cancel");  // Esc presses it

  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  edConteudo->OnEnterKey = [this] { btnPesquisaClick(); };
  btnok->OnClick = [this] {
    if (!cdsPesquisa.IsEmpty()) SetModalResult(web::mrOk);
  };
  btncancel->OnClick = [this] { SetModalResult(web::mrCancel); };
  // Double click and Enter go through the button's handler to share its check for an empty list.
  dbgLista->OnDblClick = [this] { btnok->OnClick(); };
  dbgLista->OnEnterKey = [this] { btnok->OnClick(); };
  dbgLista->OnEscapeKey = [this] { SetModalResult(web::mrCancel); };
  cdsPesquisa.AfterOpen = [this](data::TClientDataSet&) { MostraPosicao(); };
  cdsPesquisa.AfterScroll = [this](data::TClientDataSet&) { MostraPosicao(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
}

void TfrmPesquisa::UniFormShow() {
  ConfiguraFormulario(this);
  AntesPreferencias();
  if (!def_.tela.empty()) {
    Tdm& d = dm();
    d.CarregaPreferencias(UsuarioSessao(), def_.tela);
    // The stored index is checked against the combo's present items, so those must be filled
    // before this loop.
    for (const auto& [opcao, combo] : Preferencias())
      combo->SetItemIndex(IndicePreferencia(d.GetPreferencia(opcao, "0"), static_cast<int>(combo->Items().size())));
    d.FechaPreferencias();
  }
  AoMostrar();
}

void TfrmPesquisa::UniFormClose() {
  if (def_.tela.empty()) return;
  Tdm& d = dm();
  const int usuario = UsuarioSessao();
  // UniFormShow closed the preferences after reading them, so they are loaded again before being
  // changed and saved.
  d.CarregaPreferencias(usuario, def_.tela);
  for (const auto& [opcao, combo] : Preferencias())
    d.SetPreferencia(opcao, std::to_string(combo->ItemIndex()), usuario, def_.tela);
  d.GravaPreferencias();
}

void TfrmPesquisa::btnPesquisaClick() { Pesquisa(); }

// With SIL typed, option 1 gives %SIL%, a match anywhere, and any other gives SIL%, a match at the
// start.
std::string TfrmPesquisa::Padrao(const std::string& texto) const {
  return cmbOpcao->ItemIndex() == 1 ? "%" + texto + "%" : texto + "%";
}

// `coluna` becomes part of the SQL text, so it must be a name from the code; the typed text
// travels as the parameter CONTEUDO. The cast sets that parameter's length apart from the
// column's, leaving room for the % signs.
std::string TfrmPesquisa::Semelhante(const std::string& coluna) {
  return "(" + coluna + " LIKE CAST(:CONTEUDO AS VARCHAR(1000)))";
}

// Conditions A and B give " WHERE A AND B", and an empty list adds nothing to the statement. A
// condition containing OR needs its own parentheses.
std::string TfrmPesquisa::Onde(const std::vector<std::string>& condicoes) {
  std::string s;
  for (const auto& c : condicoes) s += (s.empty() ? " WHERE " : " AND ") + c;
  return s;
}

void TfrmPesquisa::AbreLista(const std::string& sql, std::vector<data::TParam> params, const std::string& indice) {
  Tdm& d = dm();
  // The order is set before opening, so First lands on the first row of that order.
  cdsPesquisa.SetIndexFieldNames(indice);
  d.AbreConsulta(cdsPesquisa, sql, std::move(params));
  cdsPesquisa.First();
  MostraPosicao();
  btnok->SetEnabled(!cdsPesquisa.IsEmpty());
  dbgLista->SetFocus();
}

// Also runs from the dataset's open and scroll events, so it handles a closed or empty list before
// asking for a record number.
void TfrmPesquisa::MostraPosicao() {
  if (!cdsPesquisa.Active() || cdsPesquisa.IsEmpty()) {
    pnRecNo->SetCaption("0/0");
    return;
  }
  pnRecNo->SetCaption(std::to_string(cdsPesquisa.RecNo()) + "/" + std::to_string(cdsPesquisa.RecordCount()));
}

}  // namespace orv
