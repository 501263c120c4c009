// The register frame: a list tab with a simple search and a record tab bound to one dataset of a data
// module, the browse and editing states, insert, alter, save, cancel, delete, navigation, rights and the
// quick-insert mode (tag 10). A register gives its table, texts, fields, checks and search as data and
// small overrides.
#pragma once

#include <string>
#include <vector>

#include "model/u_classe_base.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TfrmCadastroDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

// The form's tag that opens a register for one quick insert from a search dialog.
inline constexpr int kTagInsercaoRapida = 10;

class TfrmCadastro : public TfrmCadastroDados, public web::Form {
 public:
  struct Definicao {
    std::string nome{};       // "frmCID"
    std::string caption{};    // the form's caption
    std::string direito{};    // the rights key, "F_CID"
    const TClasse_Base* classe = nullptr;  // indices 1 (empty), 2 (by key), 3 (the list)
    std::string chave{};      // the key field, bound as parameter of index 2
    std::string descricao{};  // the field located after a save
    std::string titulo_detalhes{};
    std::vector<std::pair<std::string, std::string>> colunas{};  // the list's fields and titles
    // The list is ordered by the key unless it has index field names; false keeps the database's order.
    bool ordena_pela_chave = true;
    std::string ordem{};             // when set, the list is ordered by it after every search
    bool fecha_ao_cancelar = false;  // a quick insert closes on "Cancelar" too
    std::string inativo = "N";      // the FLG_ATIVO value of the rows drawn grey
  };

  TfrmCadastro(Definicao def, data::TClientDataSet& registro);

  // A register with more than one dataset replaces the handlers it changes.
  virtual void UniFormShow();
  virtual void btnIncluirClick();
  virtual void btnAlterarClick();
  virtual void btnExcluirClick();
  virtual void btnSalvarClick();
  virtual void btnCancelarClick();
  void btnPesquisaClick();
  void btnImprimirClick();

  web::Button *btnIncluir, *btnAlterar, *btnExcluir, *btnImprimir;
  web::Button *btnSair, *btnSalvar, *btnCancelar;
  web::Panel* pnNavegar;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  web::Label* lblRegistro;
  web::PageControl* pgcPrincipal;
  web::TabSheet *tsCadastro, *tsVisualizar;
  web::Panel* pnDetalhes;  // the record tab's fields go here
  web::Panel* pnPesquisa;  // the search edits go here, before btnPesquisa
  web::Button* btnPesquisa;
  web::DBGrid* dbgLista;

  data::TClientDataSet& Registro() { return registro_; }
  const Definicao& Def() const { return def_; }

 protected:
  // The list's statement: index 3 of the class plus the register's conditions on the search edits, each
  // value a parameter.
  virtual void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) = 0;
  // Checks before a save; false stops it (the message and focus are the register's).
  virtual bool ValidaGravacao() = 0;
  // The delete question.
  virtual std::string PerguntaExclusao() = 0;
  // After an insert's new row is appended: defaults and the focused field.
  virtual void AposIncluir() {}
  // After the row is put in edit: the focused field.
  virtual void AposAlterar() {}
  // The edits for the key (enabled only on insert).
  virtual web::Control* CampoChave() = 0;
  // After a successful save, before the search runs again: a list that was empty gets the saved
  // description in a search edit.
  virtual void ListaVaziaAposGravar(const std::string& descricao) {}
  // After a successful save, before the message: by default ListaVaziaAposGravar when the list is empty.
  virtual void AposGravar(const std::string& descricao);
  // After a successful save and its message, before the search runs again (or a quick insert closes).
  virtual void AposMensagemGravacao() {}
  // After the record dataset is opened (display formats of its fields).
  virtual void AposAbrirRegistro() {}
  // The built-in list printout; false when the register has none.
  virtual bool Imprime() { return false; }
  // On show, after the rights are applied and before the browse state is set.
  virtual void AoMostrar() {}
  // The parameters of index 2 for the list's current row.
  virtual std::vector<data::TParam> ChaveDaLinha();

  // Runs the search and goes to `registro` (or the one before it when the list got shorter).
  void Pesquisa(int registro);
  virtual void CarregaLinha();
  void MostraPosicao();
  // Adds a search edit (tag 3: usable in both states) to the search bar.
  web::Edit* EditPesquisa(const std::string& nome, const std::string& rotulo, bool maiusculas);
  // Applies the record dataset; true on success.
  bool Grava();
  // After a successful save: browse state, the message, and then closing a form opened for one record
  // (`fecha`) or searching again and locating the saved description.
  void ConcluiGravacao(bool fecha);
  // Closes the form: a modal result when it is shown modally.
  void FechaFormulario();
  // The list searched by a description edit: every row (index 0) when it is blank, else index `indice`
  // with `parametro` = "%" + the upper-cased trimmed text + "%".
  void PesquisaDescricao(std::string& sql, std::vector<data::TParam>& params, const web::Edit& edit, int indice,
                         const std::string& parametro);
  // An upper-case edit named `nome` in `pai` bound to `coluna` of the record, with its label (none when
  // empty) and length limit (none when 0).
  web::DBEdit* CampoRegistro(web::Container* pai, const std::string& nome, const std::string& coluna,
                             const std::string& rotulo, int tamanho);
  // False, with the alert and the focus on `foco`, when `campo` of the record is blank.
  bool Obrigatorio(const std::string& campo, const std::string& mensagem, web::Control* foco);

 protected:
  void Estado(bool edicao);
  void AbreRegistro(int indice, std::vector<data::TParam> params);

 private:
  void Navega(int passo);

  Definicao def_;
  data::TClientDataSet& registro_;
  bool editando_ = false;
};

// Reads index `indice` of `classe` with `params` into `destino` through the shared reader.
void AbreConsulta(const TClasse_Base& classe, int indice, std::vector<data::TParam> params,
                  data::TClientDataSet& destino);

// A register opened for one record, in an instance of its own, shares `registro` with the register's
// tab: false, after "Este cadastro já está aberto. Feche-o e tente novamente!", while the tab edits it.
bool CadastroLivre(const data::TClientDataSet& registro);

// The first record number of a list after a search, as remembered before it: `anterior` when the list
// still holds it, the one before it when it got shorter, and 1 for an empty list.
int PosicaoAposPesquisa(int anterior, int total);

}  // namespace orv
