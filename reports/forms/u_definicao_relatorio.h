// A report form as data: its caption, filter controls with their defaults and checks, the query as one
// text per source joined with UNION ALL plus a table of conditions, its reports (built-in layout, layout
// key, output name, manager title, sort, caption labels), its empty message and layout variant. One form
// class (TfrmRel_Padrao) lays out and runs any definition; code beyond the pattern is a hook.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv::web {
class Panel;
}
namespace orv::report {
struct EventArgs;
}

namespace orv {

class TfrmRel_Padrao;
class TRelatorioPadrao;

// --- The code-list routine ---

// One code, a comma list or a "%" pattern typed in a code-list edit, as one condition on `coluna`
// with one bound parameter per element (named `prefixo` + 1, 2...). Pieces are trimmed and empty pieces
// dropped; a piece holding "%" is matched with LIKE, the others as a set. A numeric column takes whole
// numbers only: the first other piece is returned in `invalido` and no condition is made. An edit with
// no piece adds no condition ("").
struct TListaCodigos {
  std::string condicao;
  std::vector<data::TParam> params;
  std::string invalido;
};
TListaCodigos CondicaoListaCodigos(const std::string& coluna, const std::string& texto, bool numerico,
                                   const std::string& prefixo);
// A whole number an INTEGER column holds.
bool Inteiro32(const std::string& texto);
// The pieces of a code list, trimmed, empty ones dropped.
std::vector<std::string> PecasListaCodigos(const std::string& texto);

// --- Filter controls ---

enum class TipoFiltro {
  Competencia,   // edit with the mask "99/9999"
  Data,          // date picker, "dd/mm/yyyy"
  ListaCodigos,  // edit with its search button, codes appended with a comma
  CodigoUnico,   // edit with its search button and a read-only description
  Combo,
  Caixa,         // check box
  // The account filter panel: competence edMes, insurer edConvenio with its search and name deConvenio,
  // accounts edContaDe and edContaAte with their searches; each account edit checked when it is left.
  Contas,
};

enum class TipoBusca { Nenhuma, Simples, Procedimento, Profissional };

struct TBuscaFiltro {
  TipoBusca tipo = TipoBusca::Nenhuma;
  const char* tabela = "";
  const char* campo_codigo = "";  // the procedure lookup: the column taken, "CD_PROCED" when empty
  const char* campo_nome = "";
  const char* filtro = "";  // extra condition of the simple search ("(FLG_ATIVO = 'S')")
  const char* modalidade = "A";  // the procedure lookup's modality
  const char* tabela_procedimento = "UNIFICADA";  // the procedure lookup's table
};

struct TFiltro {
  TipoFiltro tipo;
  const char* nome;     // control name, as the form names it ("edCompetencia")
  const char* legenda;  // caption or group caption
  std::vector<std::string> itens = {};  // combo items
  int padrao = 0;                       // combo index; a box ticked when 1
  TBuscaFiltro busca = {};
  bool numerico = false;              // code list over a numeric column
  const char* nao_encontrado = "";    // single code: the not-found message
};

// A check before reading; the first that fails shows its message and focuses its control.
enum class TipoVerificacao {
  Competencia,    // the trimmed text has 7 characters
  // As Competencia when printing; on the layout route an empty or incomplete competence is the
  // current month, without a message.
  CompetenciaOuMesAtual,
  Preenchida,     // a date that is not empty
  AlgumaMarcada,  // at least one of the boxes `controles` ticked
  AlgumaData,     // at least one of the dates `controles` not empty
};
struct TVerificacao {
  TipoVerificacao tipo;
  const char* controle;  // the control checked and focused
  const char* mensagem;
  int tipo_mensagem = 2;
  std::vector<const char*> controles = {};
  const char* foco = "";  // the control focused, when not the one checked
};

// --- Query ---

// One source of the query. "{FILTRO}" stands where the conditions (" AND ...") go.
struct TFonte {
  const char* sql;
  const char* caixa = "";           // the box (or combo) that includes the source; "" always read
  const char* coluna_unidade = "";  // the column the unit selection applies to
  const char* valor_caixa = "S";    // the box's value ("S") or the combo's index that includes it
};

enum class Comparacao {
  Lista,       // the code-list routine
  Igual,       // the whole text, bound
  Prefixo,     // a code of `tamanho` characters matched whole, a shorter one as a prefix
  DataInicio,  // column >= date
  DataFim,     // column <= date
  Ano,         // characters 4 to 7 of a competence, as text
  Mes,         // characters 1 and 2 of a competence, as text
  Valor,       // a combo: `valores` at its index, bound
  Marcada,     // a ticked box: the column text is the whole condition
  Especialidades,  // whole numbers as three-digit codes ("7" is "007"), other pieces dropped
  // Whole numbers: between the control and `ate` when both are filled, equal to the control when it
  // alone is; `ate` alone adds nothing. A text that is no whole number stops the read with `mensagem`.
  Faixa,
  // A combo: the text of `valores` at its index is the whole condition ("" adds nothing).
  Escolha,
  Competencia,  // the whole text, bound, only when it has 7 characters
  Prefixos,    // each comma-separated code a prefix, joined with OR; empty pieces dropped
  Texto,       // a combo: the condition text `valores` holds at its index ("" none)
  Minimo,      // column >= the text, bound
  Maximo,      // column <= the text, bound
  Desmarcada,  // an unticked box: the column text is the whole condition
  Valores,     // values a picker chose, separated by kSeparadorValores: IN, bound; a column holding "{IN}"
               // takes the list there
};

// Between the values a picker leaves in its hidden edit.
inline constexpr char kSeparadorValores = '\x1f';

struct TCondicao {
  const char* controle;
  std::vector<const char*> colunas;  // one per source; "" leaves that source without the condition
  Comparacao comparacao;
  const char* texto_filtro = "";     // the filter line's text before the value ("" none)
  std::vector<std::string> valores = {};
  int tamanho = 10;
  bool sempre = false;  // applies with the control empty too (its text bound as it is)
  std::vector<const char*> exceto = {};  // left out while any of these controls is filled
  const char* quando = "";        // applies only while this control's value (a combo's index) is
  const char* quando_valor = "";  // this one
  const char* ate = "";         // Faixa: the range's last value
  const char* mensagem = "";    // Faixa: the message of a value that is no whole number
};

// --- Reports ---

// A caption label filled before printing: the component and its text.
struct TRotulo {
  const char* componente;
  std::function<std::string(const TfrmRel_Padrao&)> texto;
};

struct TRelatorioDef {
  const char* nome;      // "repRelBPAC"
  const char* desenho;   // built-in layout file, named by the layout key
  const char* pipeline;  // the report dataset's pipeline ("Rel", "BPA")
  const char* origem;    // layout key
  const char* saida;     // output name
  const char* titulo;    // layout manager title
  std::vector<const char*> indices;  // sort per order choice (`ordem`), or the one sort
  std::vector<TRotulo> rotulos = {};
  const char* menu = "";  // the layout menu's item, when the form has one
  // A report with a query of its own (one model of a form): its sources and conditions, the outer
  // query around their union ("{UNIAO}"), its order combo, its empty message, and the columns of its
  // pipeline when that is not the report dataset.
  std::vector<TFonte> fontes = {};
  std::vector<TCondicao> condicoes = {};
  const char* externa = "";
  const char* ordem = "";
  const char* mensagem_vazio = nullptr;
  std::vector<const char*> colunas = {};
};

enum class SelecaoUnidades { Atual, Grade, Escolha };
enum class VarianteLayout { ComDados, SoDesenho };

struct TDefinicaoRelatorio {
  const char* classe;   // "TfrmRel_Amb_Fatura"
  const char* nome;     // form name ("frmRel_Amb_Fatura")
  const char* caption;
  SelecaoUnidades unidades = SelecaoUnidades::Atual;
  const char* competencia_unidades = "";  // the competence edit whose exit fills the unit grid
  const char* sem_unidade = "Selecione pelo menos 1 unidade!";
  const char* lista_vazia = "";          // an empty unit grid at printing: this message ("" none)
  const char* data_invalida = "Data Inválida!";
  int tipo_data_invalida = 1;
  bool foca_data_invalida = false;         // the invalid date focused rather than the first filter
  bool periodo_padrao = false;            // first day of the month to today on show
  const char* competencia_hoje = "";      // the competence edit set to "MM/YYYY" of today on show
  bool configura = true;                  // ConfiguraFormulario on show
  std::vector<TFiltro> filtros = {};
  std::vector<TVerificacao> verificacoes = {};
  std::vector<TFonte> fontes = {};
  std::vector<TCondicao> condicoes = {};
  const char* conjunto = "cdsRel";          // report dataset
  std::vector<TRelatorioDef> relatorios = {};
  const char* ordem = "";                   // combo whose index picks the sort
  const char* modelo = "";                  // combo set to the report's index before "Layout" reads its data
  const char* mensagem_vazio = "Nada a Imprimir";  // "" prints an empty report
  int tipo_mensagem_vazio = 2;
  bool vazio_no_layout = false;             // the empty message also while "Layout" prepares the data
  VarianteLayout layout = VarianteLayout::ComDados;
  const char* primeiro_foco = "";
  bool vazio_silencioso = false;            // opened with Tag 1, an empty read shows no message
  // Opened with Tag 1: prints when shown and closes; else it waits for "Imprimir" and closes after it.
  bool imprime_ao_abrir = true;
  // The report that prints (index into `relatorios`); the first when unset.
  std::function<int(const TfrmRel_Padrao&)> escolha = {};
  // Hooks: the form's own controls (after the filters), after the read (may refill the dataset),
  // before a report prints.
  std::function<void(TfrmRel_Padrao&, web::Panel& filtros)> monta_tela = {};
  // The form's own checks after the definition's; false stops the print (the hook shows its message).
  std::function<bool(TfrmRel_Padrao&)> verifica = {};
  std::function<void(TfrmRel_Padrao&)> apos_leitura = {};
  std::vector<const char*> colunas_apos_leitura = {};  // the columns the dataset has after that hook
  std::function<void(TfrmRel_Padrao&, TRelatorioPadrao&)> antes_imprimir = {};
  // A detail dataset re-read before each master row prints; `mestre` shows that row's fields.
  struct Detalhe {
    const char* pipeline;
    std::function<void(TfrmRel_Padrao&, data::TClientDataSet& detalhe, const report::EventArgs& mestre)> le = {};
  };
  std::vector<Detalhe> detalhes = {};
};

// The query of a definition: every source included (its box ticked, or none), its conditions where
// their control is filled, joined with UNION ALL. `valor` gives a control's text ("S"/"" for a box,
// the index for a combo); `unidades` the unit codes (empty: no unit condition). A code piece that is not
// a whole number leaves `invalido` and `controle_invalido` set. `relatorio` names a report whose own
// sources and conditions are read instead of the definition's.
struct TConsultaMontada {
  std::string sql;
  std::vector<data::TParam> params;
  std::vector<std::string> linha_filtro;  // the filter line's texts, in condition order
  std::string invalido, controle_invalido;
  std::string mensagem_invalido;  // the condition's own message for `invalido` ("" the code message)
  std::vector<std::string> controles;  // the control of each condition, in order
  // The control whose condition bound parameter `param` ("" for a unit's or any other).
  std::string ControleDoParametro(const std::string& param) const;
};
TConsultaMontada MontaConsulta(const TDefinicaoRelatorio& def,
                               const std::function<std::string(const std::string& controle)>& valor,
                               const std::vector<int>* unidades, int relatorio = -1);

}  // namespace orv
