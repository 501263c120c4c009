// The households of the family-health territory: the register of one household with its address,
// dwelling, members and the two family risk scales, the relocation to another territory code, and the
// member write-back that keeps every member's patient record on the household's code and address.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "patients/u_domicilio_regras.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/web/vantarel_controls.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_report_class.h"
#include "tables/u_cadastro.h"

namespace orv {

// The member list's fields (QTD: the members that stay) on an empty dataset.
void CriaCamposMembros(data::TClientDataSet& cds);
// Loads the patients of a territory code into `membros` (TCadsocial index 16).
void AbreMembros(data::TClientDataSet& membros, const std::vector<std::string>& codigo);
// The built-in design of the family record.
std::string_view LayoutFichaFamiliar();

// The member list and the patient written back live in a base listed before the form, so they outlive
// the controls bound to them.
struct TfrmDomicilioDados {
  TfrmDomicilioDados();
  data::TClientDataSet cdsMembros{"cdsMembros"};
  data::TClientDataSet cdspaciente{"cdspaciente"};
};

class TfrmDomicilio : public TfrmDomicilioDados, public TfrmCadastro {
 public:
  TfrmDomicilio();
  ~TfrmDomicilio() override;

  int Numero_Inicio = 0;
  int Numero_Fim = 0;
  int Contador = 0;
  bool Verificando = false;
  TRelatorioPadrao Relatorio;

  web::Button *btnLayout, *btnRemanejar, *btnHistorico;
  web::Edit *edSegmento, *edArea, *edMicroArea, *edFamilia, *edEndereco;
  web::PageControl* pgcCadastro;
  web::TabSheet *tsFamilia, *tsMoradia, *tsMembros, *tsEscalas, *tsRemanejamento;
  web::DBEdit *dbeSEGMENTO, *dbeAREA, *dbeMICROAREA, *dbeFAMILIA;
  web::TUniVantarelDBComboBox *dbcTP_LOCALIZACAO, *dbcTP_ACESSO;
  web::DBEdit *dbeCD_LOGRADOURO, *dbeENDERECO, *dbeNUMERO, *dbeCD_BAIRRO, *dbeBAIRRO, *dbeCOMPLEMENTO, *dbeCEP;
  web::DBEdit *dbeCD_MUNICIPIO, *dbeMUNICIPIO, *dbeUF, *dbeFONE, *dbeREFERENCIA;
  web::Button *btnBusca_Logradouro, *btnBusca_Bairro, *btnBusca_Municipio;
  web::TUniVantarelDBComboBox *dbcTP_DOMICILIO, *dbcST_MORADIA, *dbcTP_POSSE_TERRA, *dbcTP_CONSTRUCAO,
      *dbcTP_ENERGIA, *dbcTIPO_ENERGIA, *dbcTP_AGUA_ABASTECIMENTO, *dbcTP_AGUA_TRATAMENTO, *dbcTP_ESCOAMENTO,
      *dbcTP_LIXO;
  web::DBEdit *dbeQT_COMODOS, *dbeQT_HABITANTES;
  std::vector<web::DBEdit*> dbeAnimais;  // cats, dogs, birds, livestock, others
  web::DBEdit* dbeQT_ANIMAIS;
  web::Button *sbMembros_Incluir, *sbMembros_Resp, *sbMembros_Excluir;
  web::DBGrid* dbgMembros;
  web::DBEdit* dbeQTD;
  // Scales.
  web::PageControl* pgcEscalas;
  web::TabSheet *tsCoelho, *tsEVFAM;
  std::vector<web::DBEdit*> dbsQuantidades;  // in the order of ItensCoelho
  web::Button* btnAtualizar;
  web::DBCheckBox* dbcFLG_DOM_SAN_RUIM;
  web::TUniVantarelDBComboBox* dbrFLG_DOM_PAC_COMODO;
  web::Label *lblFator, *lblScore, *lblRisco;
  std::vector<web::DBRadioGroup*> dbrPerguntas;  // in the order of PerguntasEVFam
  web::Label *lblScoreEVFAM, *lblRiscoEVFam;
  // Relocation.
  web::Edit *edSegmentoNovo, *edAreaNovo, *edMicroAreaNovo, *edFamiliaNovo;

  void btnPesquisaClick();
  void btnIncluirClick() override;
  void btnAlterarClick() override;
  void btnCancelarClick() override;
  void btnSalvarClick() override;
  void btnExcluirClick() override;
  void btnRemanejarClick();
  void btnHistoricoClick();
  void btnLayoutClick();
  void dbeCD_LOGRADOUROExit();
  void dbeNUMEROExit();
  void btnBusca_LogradouroClick();
  void btnBusca_BairroClick();
  void btnBusca_MunicipioClick();
  void dbcTP_LOCALIZACAOChange();
  void dbeQT_GATOSChange();
  void sbMembros_IncluirClick();
  void sbMembros_ExcluirClick();
  void sbMembros_RespClick();
  void dbsQT_PAC_ACAMADOChange();
  void dbrFLG_DOM_PAC_COMODOChange();
  void btnAtualizarClick();
  void dbrFLG_PAC_DIF_FINANCEIRAClick();
  bool CalculaVulnerabilidade();
  void MostraVulnerabilidade();

  bool Editando() const;
  bool Remanejando() const;

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override { return true; }
  std::string PerguntaExclusao() override { return ""; }
  web::Control* CampoChave() override { return nullptr; }
  bool Imprime() override;
  void AoMostrar() override;
  void CarregaLinha() override;

 private:
  // The household of the code and its members; the pages show their stored figures.
  void CarregaDomicilio(const std::vector<std::string>& codigo);
  std::vector<std::string> CodigoDomicilio() const;
  // A code edit left: zero-padded, or "Código inválido" and emptied.
  void SaiCodigo(web::Edit& edit, TParteCodigo parte, const char* campo);
  void ResetaVulnerabilidade();
  // The stored figures of both scales, writing nothing.
  void MostraEscalas();
  void MostraFator();
  bool ConfirmaQuantidade(const std::string& inicio, const std::string& separador);
  bool ChecaEndereco();
  // The household (written, or deleted for TGravacaoMembros::Excluir), every member and the family head
  // in one transaction; false, with the datasets as before and the error shown, when any write fails.
  bool GravaFamilia(TGravacaoMembros variante);
  void GravaMembros(TGravacaoMembros variante);
  void VoltaDoRemanejamento();
  void MostraAbas(bool remanejando);

  bool inserindo_ = false;
  bool remanejando_ = false;
  std::unique_ptr<report::DataSetPipeline> ppFamilia_, ppMembros_, ppLista_, ppCabUnidade_;
  TDonoRelatorio dono_;
};

// The session's instance.
TfrmDomicilio& frmDomicilio();

}  // namespace orv
