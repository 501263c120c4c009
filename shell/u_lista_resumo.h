// What the summary list forms (insurer accounts, AIHs, BPA and RAAS invoices, TISS batches) set up alike:
// the read-only list grid whose pages follow its size, its mark columns drawn as pictures, and the
// navigation bar under it.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
class Date;
}  // namespace orv

namespace orv::data {
class TClientDataSet;
struct TParam;
}  // namespace orv::data

namespace orv::web {
class Button;
class ComboBox;
class Container;
class DateEdit;
class DBGrid;
class Edit;
class Form;
class Label;
class Panel;
struct GridColumn;
}  // namespace orv::web

namespace orv {

// The list grid `nome` filling `pai`, read-only: `linhas` rows a page (0: one page of every row), the
// pages fitted to the grid's size whenever it changes (`reduzir` as AjustaPaginacaoGrid takes it).
web::DBGrid* MontaGradeLista(web::Container& pai, const std::string& nome, int linhas, bool reduzir);
// A column of `campo` (0 or 1) shown as the unmarked or marked picture.
web::GridColumn& ColunaMarca(web::DBGrid& grade, const std::string& campo, const std::string& titulo, int largura);
// A column of the list: its field, title and width (0: the grid's own).
struct TColunaLista {
  const char* campo;
  const char* titulo;
  int largura;
};
// Adds `colunas` to `grade` in order, each sortable by a click on its title.
void ColunasLista(web::DBGrid& grade, std::initializer_list<TColunaLista> colunas);
// The calculated column `marca` of the list: 1 where `flag` is "S", else 0, titled `titulo`.
void MarcaDaFlag(data::TClientDataSet& lista, const char* marca, const char* flag, const char* titulo);

// A filter box `nome` with its label in a row of its own in `filtros` ("pn" and the name after its
// two-letter prefix), followed by the search button `botao` ("...") when one is given.
web::Edit* CaixaFiltro(web::Container& filtros, const char* nome, const char* rotulo, const char* botao = nullptr,
                       web::Button** b = nullptr);
// A filter combo `nome` labelled `rotulo` in `filtros`, showing `itens` with item `indice` chosen.
web::ComboBox* ComboFiltro(web::Container& filtros, const char* nome, const char* rotulo,
                           const std::vector<std::string>& itens, int indice);
// The period boxes "edSaida1" and "edSaida2" side by side in the row "pnSaida" of `filtros`, titled `titulo`.
void CaixasSaida(web::Container& filtros, const char* titulo, web::DateEdit*& edSaida1, web::DateEdit*& edSaida2);
// The competence typed in a "99/9999" box, trimmed; "" when only the mask's "/" is left.
std::string CompetenciaDigitada(const web::Edit& e);
std::string CompetenciaDigitada(std::string_view texto);
// The whole number typed in the filter box, nothing when it is empty; false, after "Informe somente
// números no campo `rotulo`!", when it is no number.
bool NumeroDigitado(const web::Edit& e, const std::string& rotulo, std::optional<int>& valor);

// The action buttons of a summary list and what the first four do ("Sair" closes the form).
struct TBotoesLista {
  web::Button*& btnPesquisa;
  web::Button*& btnAbrir;
  web::Button*& btnImprimir;
  web::Button*& btnListar;
  web::Button*& btnSair;
};
struct TAcoesLista {
  std::function<void()> pesquisa, abrir, imprimir, listar;
};
// Adds the bar "pnBotoes" to `form`: "Pesquisa" (showing "Carregando..." while it runs), `abrir`, `imprimir`,
// "Lista" and "Sair".
web::Panel* MontaBotoesLista(web::Form& form, const TBotoesLista& botoes, const char* abrir, const char* imprimir,
                             TAcoesLista acoes);

// The form's controls of the navigation bar.
struct TNavegacaoLista {
  web::Button*& btnPrimeiro;
  web::Button*& btnAnterior;
  web::Label*& lblRegistro;
  web::Button*& btnProximo;
  web::Button*& btnUltimo;
};
// Adds the bar "pnNavegacao" to `pai`: "<<", "<", the row label "0/0", ">", ">>", the arrows moving
// `lista` while it is open with rows. The form adds its own buttons after them.
web::Panel* MontaNavegacaoLista(web::Container& pai, data::TClientDataSet& lista, const TNavegacaoLista& nav);

// The wiring of a summary once its grid and columns are built: `grade` shows `lista`, whose mark "IMG_OK"
// ("Ok") is read from FLG_OK; the navigation bar is added to `form`; `apos_mover` runs whenever the list
// opens or moves, and once now; `mostra` runs when the form shows.
void LigaListaResumo(web::Form& form, web::DBGrid& grade, data::TClientDataSet& lista, const TNavegacaoLista& nav,
                     std::function<void()> apos_mover, std::function<void()> mostra);
// On show: the form configured, the period boxes holding `de` and `ate`, the grid's pages fitted to its
// size, the focus on the first box.
void MostraListaResumo(web::Form& form, web::DBGrid& grade, web::DateEdit& edSaida1, web::DateEdit& edSaida2,
                       const Date& de, const Date& ate);
// Opens `lista` on `sql` in DT_SAIDA order (unless a click on a title chose another) on its first row.
void AbreListaResumo(data::TClientDataSet& lista, const std::string& sql, std::vector<data::TParam> params);

}  // namespace orv
