// The user register (TfrmUsuarios): the module's users and profiles listed by their module-access row,
// a user's data, links, working hours, A1 certificate and rights in the module, the forced password
// change and the list's print. It neither creates nor deletes users.
#pragma once

#include <string>
#include <vector>

#include "admin/u_cadastro_usuario.h"
#include "admin/u_direitos.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/vantarel_controls.h"

namespace orv {

// The current list's query and its parameter values, handed to the print.
struct PesquisaUsuarios {
  std::string sql;
  std::string nome;
  std::string opcao;
};

// The query of a filter box entry ("Todos", "Usuários Ativos", "Usuários", "Perfis") of TUsuario.
int ConsultaDoFiltro(int indice);

class TfrmUsuarios : public TCadastroUsuario {
 public:
  TfrmUsuarios();
  ~TfrmUsuarios() override;

  void UniFormShow() override;
  void cbFiltroChange();
  void btnSalvarClick() override;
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

  PesquisaUsuarios vPesquisa;
  std::string _ArqPFX;  // the uploaded certificate's name; the file itself never touches the disk

  web::Button *btnBloquear, *btnImprimir;
  web::ComboBox* cbFiltro;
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
  void Pesquisa() override;
  void CarregaLinha() override;
  void AbreRegistro(const data::Variant& codigo) override;
  void PreparaAlteracao() override;
  void MostraAbaPermissoes(bool visivel);
  // The signed-in user may alter this register's rows (no rights row allows); false after the message.
  bool PodeAlterar();
  bool ValidaGravacao();
  // After the commit: the new password to the document-flow service; the failure's text, or "".
  std::string EnviaSenhaTrevinus(const data::Variant& codigo);
};

TfrmUsuarios& frmUsuarios();

}  // namespace orv
