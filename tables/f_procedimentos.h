// The procedure register: the procedures of one price table, each a PROCEDIMENTO row with the detail row
// its table keeps (SIA, SIH, AMB and TUSS, CBHPM, the unified table), the allowed hours of the TUSS page,
// and for the unified table the compatibility lists, the CBO list and the "Especial" tab with the SUS
// register row and the unit's price. A caller may open it for one procedure (tag 10, Tabela, Codigo).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/web/db_controls.h"
#include "platform/web/vantarel_controls.h"
#include "reporting/u_report_class.h"
#include "tables/u_cadastro.h"

namespace orv {

// The detail page a price table's procedures show: the AMB tables by their first three letters, else
// the page of the table chosen in the search combo.
enum class PaginaTabela { Default, AMB, CBHPM, TUSS, UNIFICADA };
PaginaTabela PaginaDaTabela(const std::string& tabela, const std::string& combo);

// The print's copy of the list and the CBO list live before the form, so that they outlive the controls
// bound to them.
struct TfrmProcedimentosDados {
  data::TClientDataSet cdsImpressao{"cdsLista"};
  data::TClientDataSet cdsPCBO{"cdsPCBO"};
};

class TfrmProcedimentos : public TfrmProcedimentosDados, public TfrmCadastro {
 public:
  TfrmProcedimentos();

  // Set by a caller that opens the form for one procedure, with the tag 10.
  std::string Tabela, Codigo;

  void UniFormShow() override;
  void btnIncluirClick() override;
  void btnAlterarClick() override;
  void btnSalvarClick() override;
  void btnCancelarClick() override;
  void btnExcluirClick() override;
  void cbTabelasChange();
  void btnLayoutClick();
  void dbcESPECIALChange();
  void btnBusca_CompatsClick();
  void btnBusca_BPAClick();

  web::ComboBox* cbTabelas;
  web::Edit *edCodigo, *edNome;
  web::Button* btnLayout;
  web::DBEdit *dbeCD_PROCED, *dbeDE_PROCED, *dbeCD_TABELA, *dbeDE_TABELA, *dbeCD_TISS_TABELA, *dbeVALOR;
  web::DBEdit *dbeCD_GRUPO_LANCTO, *dbeDE_GRUPO_LANCTO, *dbeCD_PORTE, *dbeVALOR_PORTE, *dbeCD_TISS_TABELA_PROCED;
  web::DBCheckBox* dbcATIVO;
  web::PageControl* pgcTabelas;
  web::TabSheet *tsDefault, *tsAMB, *tsCBHPM, *tsTUSS, *tsUNIFICADA;
  web::PageControl* pgcUnificada;
  web::TabSheet *tsDetalhe, *tsCompatibilidades, *tsEspecial;
  web::PageControl* pgcCompat;
  web::TabSheet *tsOPM_O, *tsOPM_P;
  web::DBGrid* dbgCBO;
  web::TUniVantarelDBComboBox* dbcESPECIAL;
  web::DBEdit *dbeCD_BPA, *dbeVALOR_CP, *dbeVALOR_PAR, *dbeVALOR_UNI;
  web::Button *btnBusca_BPA, *btnBusca_Compats;

  report::Report repLista;
  std::string RELATORIO_PADRAO;  // the built-in design, kept at show

 protected:
  void MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) override;
  bool ValidaGravacao() override;
  std::string PerguntaExclusao() override;
  web::Control* CampoChave() override { return dbeCD_PROCED; }
  void ListaVaziaAposGravar(const std::string& descricao) override { edNome->SetText(descricao); }
  bool Imprime() override;
  void CarregaLinha() override;

 private:
  // The table's detail dataset, or nullptr for the tables without one.
  data::TClientDataSet* DetalheDaTabela(const std::string& tabela);
  void MostraPagina(PaginaTabela pagina);
  void CarregaDetalhes(const data::Variant& id);
  // The unified table's sets of the loaded procedure; `com_unidade` also reads the unit's price row.
  void CarregaUnificada(bool com_unidade);
  void AbreUnificadaVazia();
  void CarregaCompatibilidades(const std::string& codigo);
  void RegraOPM(const std::string& codigo);
  void PreparaCadProced();
  void BuscaProcedimento(const std::string& tabela, const std::string& campo);
  void BuscaUnificada();
  void dbgCBOKeyDown(int tecla);
  void CD_CBOChange(data::TField& campo);

  TDonoRelatorio dono_;
  std::unique_ptr<report::DataSetPipeline> ppLista_, ppCabUni_;
};

TfrmProcedimentos& frmProcedimentos();

}  // namespace orv
