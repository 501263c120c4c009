// The short register of floating patients: people cared for here who live elsewhere, kept as CADSOCIAL
// rows marked FLG_FLUTUANTE 'T' in the main data module's cdsFlutuante (so callers read the saved row
// after the form closes), with a list tab and a search of its own.
#pragma once

#include <map>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"

namespace orv {

class TDBEditTeclas;

struct TfrmPaciente_FlutuanteDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmPaciente_Flutuante : public TfrmPaciente_FlutuanteDados, public web::Form {
 public:
  TfrmPaciente_Flutuante();

  // Opening mode (the form's tag): 1 new patient, 2 edit the patient of edPaciente, else browsing.
  // The house-number range of the street last looked up.
  int vNumInicial = 0, vNumFinal = 99999;

  web::PageControl* pgcPrincipal;
  web::TabSheet *tsCadastro, *tsVisualizar;
  TDBEditTeclas* dbeNMATRICULA;
  web::DBCheckBox* dbxATIVO;
  web::Label* lblBairro;
  web::Button *btnBuscaLogradouro, *btnBuscaBairro, *btnBuscaMunicipio, *btnBuscaPacienteCNS;

  web::Button *btnIncluir, *btnAlterar, *btnExcluir, *btnPaciente, *btnSair, *btnSalvar, *btnCancelar;
  web::MenuButton *btnImprimir, *btnHistorico;
  web::Panel* pnNavegar;
  web::Label* lblRegistro;

  web::Edit *edPaciente, *edNome, *edNascimento;
  web::Button *btnPesquisa, *btnPesquisa_Matricula;
  web::DBGrid* dbgLista;

  // The record box of a column's control name ("dbeNOME"), or nullptr.
  web::Control* Caixa(const std::string& nome) const;

  void UniFormShow();
  void btnPesquisaClick();
  void btnIncluirClick();
  void btnAlterarClick();
  void btnSalvarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  void btnPacienteClick();
  void btnBuscaPacienteCNSClick();
  void edMatriculaF3();
  void RegraLogradouro();
  // "Etiqueta", "Atendimentos", "Medicamentos" for the list's current patient; "Listagem".
  void AcaoSelecionado(const std::string& acao);

 private:
  void MontaCadastro();
  void MontaVisualizar();
  void LigaSaidas();
  void LigaRegrasCampos();
  void Estado(bool edicao);
  void CarregaPaciente();
  bool Editando() const;

  std::map<std::string, web::Control*> caixas_;
  bool inclusao_ = false;  // a new patient, also while a refused save keeps his row pending
};

TfrmPaciente_Flutuante& frmPaciente_Flutuante();

}  // namespace orv
