// The advanced filter of the patient list: every column of a table read from the database's own
// metadata, and condition lines joined by AND or OR that stay for the session.
#pragma once

#include <string>
#include <vector>

#include "patients/u_rel_pacientes.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

struct TfrmFiltro_AvancadoDados {
  data::TClientDataSet cdsFiltros{"cdsFiltros"};  // one row per line, its text in LINHA
};

class TfrmFiltro_Avancado : public TfrmFiltro_AvancadoDados, public web::Form {
 public:
  TfrmFiltro_Avancado();
  ~TfrmFiltro_Avancado() override;

  std::string Tabela;  // the table whose columns are offered

  web::ComboBox* cbCondicao;
  web::ComboBox* cbCampo;
  web::ComboBox* cbOperador;
  web::Edit* edValor;
  web::DBGrid* lbFiltros;
  web::Button* btnAdicionar;
  web::Button* btnConfirmar;

  // The lines in order, as conditions.
  const std::vector<TCondicaoAvancada>& Condicoes() const { return condicoes_; }
  // All lines' texts concatenated, as the list's label shows them.
  std::string TextoLinhas() const;

  void UniFormShow();
  void cbCampoChange();
  void cbOperadorChange();
  void btnAdicionarClick();
  void lbFiltrosKeyDown(int key);

 private:
  char TipoEscolhido() const;
  void MostraLinhas();
  std::vector<TCondicaoAvancada> condicoes_;
};

// The session's instance.
TfrmFiltro_Avancado& frmFiltro_Avancado();

}  // namespace orv
