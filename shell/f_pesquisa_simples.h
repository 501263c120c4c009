// TfrmPesquisa_Simples: searches any table by a name column (starting with or containing the typed
// text), shows code and name (and optional extra columns) and can open the table's register to add a
// record. The field-search routines configure it, show it modally and read the chosen row.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/session.h"

namespace orv {

// A register form offered by "Novo": its class name ("TfrmConvenios"), the action that opens it from
// the menu (empty when it has none: then "Novo" is offered to everyone) and the maker of an instance of
// its own, freed once it closes, so that a tab of the same register is left as it was.
struct TClasseFormulario {
  std::string Nome;
  std::string Acao;
  std::function<std::unique_ptr<web::Form>()> Cria;
  explicit operator bool() const { return static_cast<bool>(Cria); }
};
template <class TForm>
TClasseFormulario ClasseFormulario(std::string nome, std::string acao = "") {
  return {std::move(nome), std::move(acao), [] { return std::make_unique<TForm>(); }};
}

// The screen key of the search mode preference: "PESQ_" + the table, cut to the width of
// USUARIO_PREFERENCIA.TELA.
std::string TelaPesquisa(const std::string& Tabela);
// The text after the first "." (the whole text when it has none).
std::string ParteAposPonto(const std::string& Texto);

struct TfrmPesquisa_SimplesDados {
  data::TClientDataSet cdsPesquisa{"cdsPesquisa"};
};

class TfrmPesquisa_Simples : public TfrmPesquisa_SimplesDados, public web::Form {
 public:
  TfrmPesquisa_Simples();

  std::string vDescricao;
  std::string vTabela;         // a table, or tables joined
  std::string vCampo_Codigo;   // possibly alias.column
  std::string vCampo_Nome;     // the name column, or a comma list: the name column and columns to show
  std::string vFiltro;         // an extra condition, or a text holding its own WHERE
  TClasseFormulario vClasse_Novo;
  std::string vCampos_Mostrar;
  bool vMinusculo = false;

  web::Edit* edConteudo;
  web::Button* btnPesquisa;
  web::ComboBox* cmbOpcao;
  web::DBGrid* dbgLista;
  web::Label* pnRecNo;
  web::Button* btnNovo;
  web::Button* btnOk;
  web::Button* btnCancelar;

  void UniFormShow();
  void btnPesquisaClick();
  void btnNovoClick();
  void UniFormClose();
  // The statement and the bound pattern the search runs (exposed for tests).
  std::string MontaSQL(std::string& padrao) const;

 private:
  void Confirma();
};

// The session's shared instance.
TfrmPesquisa_Simples& frmPesquisa_Simples();

}  // namespace orv
