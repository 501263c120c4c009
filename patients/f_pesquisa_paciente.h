// The module's patient picker: lists the active patients matching one of sixteen criteria; callers show
// it modally and read the chosen row of cdsLista.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TfrmPesq_PacienteDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmPesq_Paciente : public TfrmPesq_PacienteDados, public web::Form {
 public:
  TfrmPesq_Paciente();

  int vUnidade = 0;

  web::ComboBox* cmbCampo;
  web::ComboBox* cmbOpcao;
  web::Edit* edConteudo;
  web::Button* sbDigital;
  web::Button* btnPesquisa;
  web::DBGrid* dbgFixo;
  web::Label* pnRecNo;
  web::Button* btnOk;
  web::Button* btnCancelar;
  web::Button* btnNovo;
  web::Button* btnNovoFlutuante;
  web::Button* btnFichaCadastral;
  web::Button* btnTrocarProntuario;

  void UniFormShow();
  void cmbCampoCloseUp();
  void btnPesquisaClick();
  void UniFormClose();
  void btnTrocarProntuarioClick();
  void btnNovoClick();
  void btnNovoFlutuanteClick();
  void btnFichaCadastralClick();
  // The register's buttons, each shown by the signed-in user's right, as every caller but the register's
  // own pickers shows them.
  void MostraBotoesCadastro();
  // The register's buttons shown, each enabled by the user's right (the household's member search).
  void HabilitaBotoesCadastro();

 private:
  struct TBotaoCadastro {
    web::Button* botao;
    const char* opcao;
    const char* tipo;
  };
  std::vector<TBotaoCadastro> BotoesCadastro() const;
  bool Permitido(const TBotaoCadastro& b) const;
  bool PodeUsar(const web::Button* botao) const;
  void Confirma();
  void AbreCadastro(int modo, const std::string& matricula);
  void AbreFlutuante(int modo, const std::string& matricula);
};

// The session's instance.
TfrmPesq_Paciente& frmPesq_Paciente();

}  // namespace orv
