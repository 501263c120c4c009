// The pickers of financing types, complexities and modalities of the unified procedure table: a ticked
// list whose chosen values the caller's query matches on its own alias and column, each value bound.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

class TfrmProced_Filtro : public web::Form {
 public:
  // What the picker lists: caption, grid panel caption, column and the statement that reads the values.
  struct Tipo {
    const char* nome;
    const char* caption;
    const char* painel;
    const char* coluna;
  };
  explicit TfrmProced_Filtro(const Tipo& tipo);

  // Set by the caller: the alias of the table in its query; the financing picker also the table listed
  // ("" for CADPROCED).
  std::string TABELA;
  std::string TAB_PROC;
  // After OK: the chosen values, in list order (none when every value was ticked); after Cancelar none.
  std::vector<std::string> Valores;
  // The readable summary: "TODOS", or the chosen values trimmed and joined with ", ".
  std::string FILTRAR;
  // The caller's column: TABELA, "." and the listed column ("PT.TP_FINANCIAMENTO").
  std::string Coluna() const;

  data::TClientDataSet cdsLista{"cdsLista"};
  web::DBGrid* dbgLista;

  void UniFormShow();
  void dbgListaCellClick();
  void btnTodasUnidadesClick() { Marca("S"); }
  void btnNenhumaUnidadeClick() { Marca("N"); }
  void btnOKClick();
  void btnCancelarClick();

 private:
  void Marca(const char* marca);
  const Tipo& tipo_;
};

class TfrmProced_Financiamento : public TfrmProced_Filtro {
 public:
  TfrmProced_Financiamento();
};
class TfrmProced_Complexidade : public TfrmProced_Filtro {
 public:
  TfrmProced_Complexidade();
};
class TfrmProced_Modalidade : public TfrmProced_Filtro {
 public:
  TfrmProced_Modalidade();
};

TfrmProced_Financiamento& frmProced_Financiamento();
TfrmProced_Complexidade& frmProced_Complexidade();
TfrmProced_Modalidade& frmProced_Modalidade();

}  // namespace orv
