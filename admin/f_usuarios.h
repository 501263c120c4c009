// The user register (TfrmUsuarios): the module's users and profiles listed by their module-access row,
// a user's data, links, working hours, A1 certificate and rights in the module, the forced password
// change and the list's print. It neither creates nor deletes users.
#pragma once

#include <string>
#include <vector>

#include "admin/u_direitos.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/vantarel_controls.h"

namespace orv::web {
class MenuItem;
}

namespace orv {

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TfrmUsuariosDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

// The current list's query and its parameter values, handed to the print.
struct PesquisaUsuarios {
  std::string sql;
  std::string nome;
  std::string opcao;
};

// The query of a filter box entry ("Todos", "Usuários Ativos", "Usuários", "Perfis") of TUsuario.
int ConsultaDoFiltro(int indice);

class TfrmUsuarios : private TfrmUsuariosDados, public web::Form {
 public:
  TfrmUsuarios();
  ~TfrmUsuarios() override;

  // Set by the opener before the form shows: the main menu (its root entry) and the module code. False,
  // with the message, for a module code without a row in the module table.
  bool Prepara(const web::MenuItem* menu, const std::string& modulo);

  void UniFormShow();
  void btnPesquisaClick();
  void cbFiltroChange();
  void btnAlterarClick();
  void btnSalvarClick();
  void btnCancelarClick();
  void btnSairClick();
  void btnBloquearClick();
  void btnRemoverPerfilClick();
  void dblCD_PERFILExit();
  void btnBusca_Profissional_RxClick();
  void btnImprimirClick();
  void btnLimpaCertificadoClick();
  void btnLocalizarCertificadoClick();
  // The uploaded file's name and bytes (held in memory only): read with the password the prompt asks for.
  void uplArquivoCompleted(const std::string& nome, const std::string& bytes);

  data::TClientDataSet& Lista() { return cdsLista; }

  std::string vModulo;
  const web::MenuItem* vMenuPrincipal = nullptr;
  std::string vAction;
  PesquisaUsuarios vPesquisa;
  std::string _ArqPFX;  // the uploaded certificate's name; the file itself never touches the disk

  web::Button *btnAlterar, *btnBloquear, *btnImprimir, *btnSalvar, *btnCancelar, *btnSair;
  web::Panel* pnNavegar;
  web::Button *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  web::Label* lblRegistro;
  web::PageControl* pgcPrincipal;
  web::TabSheet *tsVisualizar, *tsCadastro;
  web::Edit* edLogin;
  web::ComboBox* cbFiltro;
  web::Button* btnPesquisa;
  web::DBGrid* dbgLista;
  web::DBEdit *dbeCODIGO, *dbeNOME, *dbeNOMECOMPLETO, *dbeDE_CARGO, *dbeCPF, *dbeEMAIL, *dbeID_TREVINUS;
  web::TUniVantarelDBComboBox* dblCD_PERFIL;
  web::Button* btnRemoverPerfil;
  web::DBCheckBox* dbxPERMITE_PUBLICAR_REL;
  web::PageControl* pgcDetalhes;
  web::TabSheet *tsPermissoes, *tsVinculos, *tsCertificado, *tsHorario;
  // The rights tab: its buttons, grid and handlers.
  TAbaDireitos AbaDireitos;
  web::DBEdit *dbeCD_PROF_RX, *dbePROFISSIONAL_RX;
  web::Button* btnBusca_Profissional_Rx;
  web::DBCheckBox* dbxFLG_LIBERAR_RELATORIOS;
  web::DBEdit *dbeCR_NOME_RAZAO, *dbeCR_SERIAL, *dbeCR_CPF_CNPJ, *dbeCR_VENCIMENTO, *dbeCR_CERTIFICADORA;
  web::Button *btnLocalizarCertificado, *btnLimpaCertificado;
  web::FileUpload* uplArquivo;
  web::DBEdit *dbeHORA_DE, *dbeHORA_ATE;
  std::vector<web::DBCheckBox*> dbxDias;

 private:
  void Pesquisa();
  void CarregaLinha();
  void MostraPosicao();
  void Navega(int passo);
  void MostraAbaPermissoes(bool visivel);
  void AbreUsuario(const data::Variant& codigo);
  // The signed-in user may alter this register's rows (no rights row allows); false after the message.
  bool PodeAlterar();
  bool ValidaGravacao();
  // After the commit: the new password to the document-flow service; the failure's text, or "".
  std::string EnviaSenhaTrevinus(const data::Variant& codigo);
  bool lista_aberta_ = false;
};

TfrmUsuarios& frmUsuarios();

}  // namespace orv
