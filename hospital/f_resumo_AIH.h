// The AIH summary list: the working unit's discharged SUS admissions with their AIH state, searched by
// discharge, presentation, admission and state; a row opens the AIH entry form or the AIH mirror, and the
// list prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// Opens the AIH entry form on an admission code, modally (set by the entry form's registration; while it
// is unset, "Lançar/Abrir AIH" stays hidden).
using AbreLancamentoAih = std::function<void(int internacao)>;
void RegistraLancamentoAih(AbreLancamentoAih abre);

class TfrmResumo_AIH : public web::Form {
 public:
  TfrmResumo_AIH();
  ~TfrmResumo_AIH() override;

  void UniFormShow();
  void btnPesquisaClick();
  void btnAbrirClick();
  void btnImprimirClick();
  void btnListarClick();
  void btnBusca_InternacaoClick();
  std::vector<std::string> LinhasFiltro() const;

  web::DateEdit* edSaida1;
  web::DateEdit* edSaida2;
  web::Edit* edApresentacao;
  web::Edit* edInternacao;
  web::Button* btnBusca_Internacao;
  web::ComboBox* cbSituacao;
  web::Button* btnPesquisa;
  web::Button* btnAbrir;
  web::Button* btnImprimir;
  web::Button* btnListar;
  web::Button* btnSair;
  web::DBGrid* dbgLista;
  web::Label* lblRegistro;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;

  data::TClientDataSet cdsLista{"cdsLista"};

 private:
  void AposMover();
};

TfrmResumo_AIH& frmResumo_AIH();

}  // namespace orv
