// The standard set-up of a form when it is shown and its two states: view (browsing and searching) and
// edit (a record being inserted or changed). Which control takes part in which state is read from its
// kind and its tag:
//   1 display-only field; buttons with tag 1 are never switched     2 read-only in edit state
//   3 filter field usable in view state      9 grid usable only in edit state
//   55 button usable only in edit state, highlighted    56 red button    66 button always disabled
//   88 button or grid always enabled          99 edit usable in view state, read-only in edit state
#pragma once

#include <string>
#include <vector>

namespace orv::web {
class Container;
class Control;
class DBGrid;
class Edit;
}

namespace orv {

inline constexpr int kCorCinza = 14408667;   // read-only background
inline constexpr int kCorBranca = 16777215;

// Called from the form's show handler. A non-blank `Opcao` (the menu permission option) applies the user's
// rights to the form's buttons (PermissaoBotoes); `Organizar` is kept for the callers' sake: the buttons are
// laid out by the page's flow.
void ConfiguraFormulario(web::Container* Formulario, const std::string& Opcao = "", bool Organizar = false);

// Shows btnIncluir, btnAlterar and btnExcluir by the INC, ALT and EXC of the user's (or profile's) row for
// the screen option; without a row the buttons stay as they are. An option that no menu entry gives
// (OpcoesSemMenu) follows Tdm::VerificaPermissaoBotao instead: its form is opened by buttons, not by a menu
// that the missing row would close, so there no row is no right once the module has rights.
void PermissaoBotoes(web::Container* Formulario, const std::string& Opcao);
// The signed-in user's right `Tipo` ("INC", "ALT", "EXC", "VIS") on `Opcao` read again when a button shown
// earlier is used (Tdm::VerificaPermissaoBotao); refused, it says so.
bool PermissaoAtual(const std::string& Opcao, const std::string& Tipo);
// View state.
void DesabilitaCampos(web::Container* Formulario);
// Edit state.
void HabilitaCampos(web::Container* Formulario);
// Buttons that work only in edit state, by name: "btnsalvar", "btncancelar", "btnok1", "btncancel1", or a
// name beginning with "btnbusca", "btnselecionar", "btnlimpar", "btncarrega", "btnwebcam", "btnexcluirfoto".
bool BotaoDeEdicao(const std::string& nome);
// Every column sortable.
void ColunasOrdenaveis(web::DBGrid* Grid);
// Page size from the grid's height (the one the browser reported, else its own): round((H - 60) / (25 * S)
// * S), halves to even, + 1 when S >= 16, - 3 when `Reduzir`; S is the grid's store page size. The grid
// becomes paged.
void AjustaPaginacaoGrid(web::DBGrid* Grid, bool Reduzir);
int TamanhoPaginaGrid(int Altura, int TamanhoStore, bool Reduzir);

// Marks a field invalid with a red border and a warning icon whose tooltip is `Mensagem` (escaped);
// an empty message removes the mark.
void MarcaCampoInvalido(web::Control* Controle, const std::string& Mensagem);

// Applies an input mask ("99/99/9999") to an edit in the browser; a blank mask removes it.
void AplicaMascaraCliente(web::Edit* Edit, const std::string& Mascara);
// Sets a label's text or a data-aware edit's value in the browser only; the server keeps its own value.
void DefineTextoCliente(web::Control* Controle, const std::string& Texto);

// Selects the whole text of the control's input whenever it takes the focus.
void SelecionaTextoAoFocar(web::Control* Controle);

// The colouring of a progress bar by `Cor` (upper or lower case; empty is "GRADIENTVERDE"): a style class
// ("background-theme", "gradient-theme", "gradient-theme-silver"), or background values set in order, so
// that each browser keeps the last one it understands: a plain colour, or for a comma list
// ("left, #fff, #000", "45deg, red, blue", "red, blue") the first colour and then the linear gradients.
struct EstiloBarra {
  std::string classe;
  std::vector<std::string> fundos;
};
EstiloBarra EstiloBarraProgresso(const std::string& Cor);
// Sends the colouring to the browser; the bar's width starts at 0 %.
void ConfiguraBarraProgresso(web::Control* Barra, const std::string& Cor);

}  // namespace orv
