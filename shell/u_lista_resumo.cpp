/*
 * Builds the parts that summary list screens share and wires them to one client dataset. With the
 * grid and its columns in place, LigaListaResumo ties grid, dataset and navigation bar together,
 * MostraListaResumo prepares the screen when it shows, and AbreListaResumo runs the query. Opening
 * or moving the dataset then calls the form's apos_mover. Several builders fill the caller's own
 * pointers through references, and the handlers keep references to the form and the dataset, so
 * both must outlive the controls.
 */
#include "shell/u_lista_resumo.h"

#include "platform/base/text.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

web::DBGrid* MontaGradeLista(web::Container& pai, const std::string& nome, int linhas, bool reduzir) {
  web::DBGrid* grade = pai.Add<web::DBGrid>(nome);
  grade->SetAlign(web::Align::Client);
  grade->SetReadOnly(true);
  if (linhas == 0) {
    grade->SetPaged(false);
  } else {
    grade->SetStorePageSize(linhas);
    grade->SetPageSize(linhas);
  }
  // The handler copies the pointer and the flag, as it runs long after this function has returned.
  grade->OnResize = [grade, reduzir] { AjustaPaginacaoGrid(grade, reduzir); };
  return grade;
}

web::GridColumn& ColunaMarca(web::DBGrid& grade, const std::string& campo, const std::string& titulo, int largura) {
  web::GridColumn& c = grade.AddColumn(campo, titulo, largura);
  c.Image = true;
  // The field's value picks the picture by position, 0 the first and 1 the second, so the order
  // here matters.
  c.ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
  return c;
}

void ColunasLista(web::DBGrid& grade, std::initializer_list<TColunaLista> colunas) {
  for (const TColunaLista& c : colunas) grade.AddColumn(c.campo, c.titulo, c.largura).Sortable = true;
}

void MarcaDaFlag(data::TClientDataSet& lista, const char* marca, const char* flag, const char* titulo) {
  lista.AddField(marca, data::FieldType::Integer, 0, data::FieldKind::Calculated).DisplayLabel = titulo;
  // The names are copied into std::string because the handler outlives this call. Assigning
  // OnCalcFields replaces an earlier handler, so a second mark on the same list would leave the
  // first one uncalculated. Only an exact "S" gives 1; "s" or "N" gives 0.
  lista.OnCalcFields = [marca = std::string(marca), flag = std::string(flag)](data::TClientDataSet& d) {
    d.FieldByName(marca).SetAsInteger(d.FieldByName(flag).AsString() == "S" ? 1 : 0);
  };
}

web::Edit* CaixaFiltro(web::Container& filtros, const char* nome, const char* rotulo, const char* botao,
                       web::Button** b) {
  // The name needs at least two characters: "edCodigo" without its first two is "Codigo", and the
  // row becomes "pnCodigo".
  auto* linha = filtros.Add<web::Panel>(std::string("pn") + (nome + 2), web::Panel::Direction::kRow);
  auto* e = linha->Add<web::Edit>(nome);
  e->SetFieldLabel(rotulo);
  // b is written only when botao is given, and must then not be null.
  if (botao) *b = linha->Add<web::Button>(botao, "...");
  return e;
}

std::string CompetenciaDigitada(const web::Edit& e) { return CompetenciaDigitada(e.Text()); }

// "05/2024" comes back as it is, " / " becomes "", and a half-typed "05/" is returned unchanged.
std::string CompetenciaDigitada(std::string_view texto) {
  const std::string t = Trim(texto);
  return t == "/" ? std::string() : t;
}

web::ComboBox* ComboFiltro(web::Container& filtros, const char* nome, const char* rotulo,
                           const std::vector<std::string>& itens, int indice) {
  auto* c = filtros.Add<web::ComboBox>(nome);
  c->SetFieldLabel(rotulo);
  // The items go in before the index, which is a position among them.
  c->SetItems(itens);
  c->SetItemIndex(indice);
  return c;
}

void CaixasSaida(web::Container& filtros, const char* titulo, web::DateEdit*& edSaida1, web::DateEdit*& edSaida2) {
  auto* saida = filtros.Add<web::Panel>("pnSaida", web::Panel::Direction::kRow);
  saida->SetTitle(titulo);
  edSaida1 = saida->Add<web::DateEdit>("edSaida1");
  edSaida2 = saida->Add<web::DateEdit>("edSaida2");
}

// The result and valor are read together: a blank box gives true with no value, " 42 " gives true
// with 42, and "4x" gives false after the message. valor is reset first, so a number from an
// earlier call never survives.
bool NumeroDigitado(const web::Edit& e, const std::string& rotulo, std::optional<int>& valor) {
  const std::string texto = Trim(e.Text());
  valor.reset();
  if (texto.empty()) return true;
  valor = TryStrToInt(texto);
  if (valor) return true;
  MostraMensagem("Informe somente números no campo " + rotulo + "!", 2);
  return false;
}

// b holds references to the caller's pointers, so each assignment fills the caller's variable
// although b itself is const.
web::Panel* MontaBotoesLista(web::Form& form, const TBotoesLista& b, const char* abrir, const char* imprimir,
                             TAcoesLista acoes) {
  auto* barra = form.Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  b.btnPesquisa = barra->Add<web::Button>("btnPesquisa", "Pesquisa");
  b.btnPesquisa->SetWaitText("Carregando...");
  b.btnAbrir = barra->Add<web::Button>("btnAbrir", abrir);
  b.btnImprimir = barra->Add<web::Button>("btnImprimir", imprimir);
  b.btnListar = barra->Add<web::Button>("btnListar", "Lista");
  b.btnSair = barra->Add<web::Button>("btnSair", "Sair");
  b.btnPesquisa->OnClick = std::move(acoes.pesquisa);
  b.btnAbrir->OnClick = std::move(acoes.abrir);
  b.btnImprimir->OnClick = std::move(acoes.imprimir);
  b.btnListar->OnClick = std::move(acoes.listar);
  b.btnSair->OnClick = [&form] { form.Close(); };
  return barra;
}

web::Panel* MontaNavegacaoLista(web::Container& pai, data::TClientDataSet& lista, const TNavegacaoLista& nav) {
  auto* rodape = pai.Add<web::Panel>("pnNavegacao", web::Panel::Direction::kRow);
  nav.btnPrimeiro = rodape->Add<web::Button>("btnPrimeiro", "<<");
  nav.btnAnterior = rodape->Add<web::Button>("btnAnterior", "<");
  nav.lblRegistro = rodape->Add<web::Label>("lblRegistro", "0/0");
  nav.btnProximo = rodape->Add<web::Button>("btnProximo", ">");
  nav.btnUltimo = rodape->Add<web::Button>("btnUltimo", ">>");
  // Tested at each click and not now, since the list may be opened, emptied or closed after the
  // bar is built.
  auto aberta = [&lista] { return lista.Active() && !lista.IsEmpty(); };
  nav.btnPrimeiro->OnClick = [&lista, aberta] {
    if (aberta()) lista.First();
  };
  nav.btnAnterior->OnClick = [&lista, aberta] {
    if (aberta()) lista.Prior();
  };
  nav.btnProximo->OnClick = [&lista, aberta] {
    if (aberta()) lista.Next();
  };
  nav.btnUltimo->OnClick = [&lista, aberta] {
    if (aberta()) lista.Last();
  };
  return rodape;
}

void LigaListaResumo(web::Form& form, web::DBGrid& grade, data::TClientDataSet& lista, const TNavegacaoLista& nav,
                     std::function<void()> apos_mover, std::function<void()> mostra) {
  grade.SetDataSet(&lista);
  MarcaDaFlag(lista, "IMG_OK", "FLG_OK", "Ok");
  // Both handlers take their own copy of apos_mover, which leaves the original for the call at the
  // end.
  lista.AfterScroll = [apos_mover](data::TClientDataSet&) { apos_mover(); };
  lista.AfterOpen = [apos_mover](data::TClientDataSet&) { apos_mover(); };
  MontaNavegacaoLista(form, lista, nav);
  form.OnShow = std::move(mostra);
  // Comes last because apos_mover may use the navigation controls, whose pointers
  // MontaNavegacaoLista has just filled.
  apos_mover();
}

void MostraListaResumo(web::Form& form, web::DBGrid& grade, web::DateEdit& edSaida1, web::DateEdit& edSaida2,
                       const Date& de, const Date& ate) {
  ConfiguraFormulario(&form);
  edSaida1.SetDate(de);
  edSaida2.SetDate(ate);
  AjustaPaginacaoGrid(&grade, false);
  edSaida1.SetFocus();
}

void AbreListaResumo(data::TClientDataSet& lista, const std::string& sql, std::vector<data::TParam> params) {
  dm().AbreConsulta(lista, sql, std::move(params));
  lista.DisableControls();
  // An order already set survives a new query; only an empty one becomes DT_SAIDA. The bound
  // controls are held still meanwhile, and First runs once the final order stands.
  if (lista.IndexFieldNames().empty()) lista.SetIndexFieldNames("DT_SAIDA");
  lista.EnableControls();
  lista.First();
}

}  // namespace orv
