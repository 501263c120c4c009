// Data entry by code: the typed code is looked up in its table and the description filled (or the code
// cleared with a message), the search dialogs opened from a field or an edit box, the grid row refreshed
// after a lookup in a grid, and the patient fields a screen requires or recommends.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "shell/f_pesquisa_simples.h"

namespace orv::web {
class DBGrid;
class Edit;
class Form;
}  // namespace orv::web

namespace orv {

// Looks the value of `Campo` up in `Tabela` by `Campo_PK` (or a comma list of keys read from the fields of
// `Campo`'s dataset) and copies the columns of `Campo_Lookup` into the fields of `Campo_Recebe` (by
// position for comma lists). `Tipo_PK`: "I" a whole number, anything else a text, one letter per key of
// a list; "S" on a field named CD_PROCED compares with LIKE. Key values are bound, never written into
// the text; a value that is no whole number under "I" finds nothing. Not found: the receiving fields and
// `Campo` are cleared, `MsgErro` is shown as an alert and, unless `Grid` is "S", the focus goes back to
// the control showing `Campo`. An empty `Campo` clears the receiving fields without reading. Then the
// grid named by `Campo`'s origin ("form.grid") shows the row again.
void ValidaCampoTabela(const std::string& Tabela, const std::string& Campo_PK, const std::string& Campo_Lookup,
                       const std::string& Campo_Recebe, const std::string& MsgErro, const std::string& Tipo_PK,
                       data::TField* Campo, const std::string& Grid);

// The data-aware control showing `Campo`, in the session's forms, takes the focus (none: nothing).
void FocaCampo(const data::TField& Campo);

// The edit box twin: `EditDescricao` (may be null) shows `CampoDescricao` of the row whose `Chave` is
// the code typed; not found clears both and shows `Mensagem` (when not blank) as information.
void BuscaDescricao(const std::string& Tabela, const std::string& Chave, const std::string& CampoDescricao,
                    web::Edit& EditCodigo, web::Edit* EditDescricao, const std::string& Mensagem);

// A box typed to look up column `Chave` of `Tabela` takes no more than the column holds: as many characters
// as a text column's width, only digits for a whole-number column.
void LimitaCaixaDaChave(web::Edit& Caixa, const std::string& Tabela, const std::string& Chave);

// The simple search dialog for a field: the chosen row's code goes into `Campo` (its dataset put into
// edit mode). Opened while the shared dialog is showing, a second dialog serves this call.
void PesquisaCampo(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                   const std::string& CampoNome, data::TField& Campo, const TClasseFormulario& ClasseNovo = {});
void PesquisaCampoSimples(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                          const std::string& CampoNome, data::TField& Campo);
void PesquisaCampoFiltro(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                         const std::string& CampoNome, const std::string& Filtro, data::TField& Campo);
// For an edit box: the chosen code is its text; a cancelled dialog shows "Nenhum Registro foi Selecionado!".
void PesquisaEdit(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                  const std::string& CampoNome, web::Edit& Edit);
void PesquisaEditFiltro(const std::string& Descricao, const std::string& Tabela, const std::string& CampoCodigo,
                        const std::string& CampoNome, const std::string& Filtro, web::Edit& Edit);
// The list dialog over lines "code;name": the chosen CODIGO goes into `Campo`.
void PesquisaLista(const std::string& Titulo, const std::vector<std::string>& Lista, data::TField& Campo);

// Form name + "." + grid name: the origin text of fields edited in that grid.
std::string NomeGrid(const web::Form& Form, const web::DBGrid& Grid);
// Shows the current row of the grid named by `Origem` ("form.grid") again and focuses the grid; any
// failure is ignored.
void AtualizaLinhaGrid(const std::string& Origem);

// The patient fields `Tela` (the screen's column of CADSOCIAL_OBRIGATORIOS) requires ('S': an alert,
// false) or recommends ('X': a Yes/No question, No gives false) when they are empty in `DataSet`.
bool CamposObrigatoriosTela(data::TClientDataSet& DataSet, const std::string& Tela);

}  // namespace orv
