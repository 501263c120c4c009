// The AIH entry form: one presentation of a discharged SUS admission, its AIH header, the procedures
// authorised for it and those realised, saved together in one transaction, or its AIH withdrawn.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"

namespace orv {

// The form's own dataset, in a base listed before the form so that it outlives the grid bound to it.
struct TfrmLancar_AIHDados {
  data::TClientDataSet cdsIntPAut{"cdsIntPAut"};
  // The lines of an import, walked through the entry fields.
  data::TClientDataSet cdsAux{"cdsAuxLancar"};
};

class TfrmLancar_AIH : public TfrmLancar_AIHDados, public web::Form {
 public:
  TfrmLancar_AIH();
  ~TfrmLancar_AIH() override;

  // The admission code (CD_INTERNACAO) to open, set by the opener before showing.
  int _Internacao = 0;

  void UniFormShow();
  // Reads the presentations of _Internacao and opens the one chosen.
  void btnAbrirLancamentosClick();
  // Loads one presentation with its authorised and realised procedures; false when it could not be read.
  bool AbrirInternacao(const data::Variant& IdInternacao);
  bool ValidaDigitoAIH(const std::string& Aih) const;
  bool ValidaSaidas() const;
  bool ValidaModalidade(const std::string& Procedimento);
  bool ValidaClinica(const std::string& Procedimento, const std::string& Clinica);
  void Id_Proced_Aut_OnChange(data::TField& Sender);

  void btnSalvarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  void btnIncluirAutClick();
  void btnProcedimentoAutClick();
  void btnExcluirAutClick();
  void dbgIntPAutKeyDown(int Key);
  void dbgIntPAutArrow(int Key, bool& Move);
  void btnInformacoesClick();

  // The realised procedures' entry: leaving the procedure field, "Incluir", "Excluir" and the grid's
  // double click.
  void edID_PROCEDExit();
  void btnBusca_IncProcClick();
  void btnBusca_ExcProcClick();
  void dbgProcedimentosRealizadosDblClick();
  // The professional of a code field into its name, document and CBO fields.
  void ValidaProfissional(web::Edit& Codigo, web::Edit& Nome, web::Edit& Documento, web::Edit& CBO);
  // The procedure of an identifier (or a code longer than 7) into the three fields; false when refused.
  bool CarregaProcedimento(web::Edit& Identificador, web::Edit& Codigo, web::Edit& Descricao);
  void ConfiguraCBO(const std::string& Procedimento);
  void ConfiguraOPM(const std::string& Procedimento);
  bool VerificaNascimentos(const std::string& Procedimento, bool AbreTela);
  void PesquisaProcedimento(web::Edit& Identificador, web::Edit& Codigo, web::Edit& Descricao);
  // Clears the entry fields but the competence.
  void LimpaCampos();

  // The header control of a column of INTERNACAO (null for none).
  web::Control* Controle(const std::string& Coluna) const;

  web::PageControl* pcInternacao;
  web::TabSheet *tsInternacao, *tsAutorizacao, *tsRealizados, *tsParto, *tsCritica;
  web::DBGrid *dbgIntPAut, *dbgIntPRea;
  web::Button *btnIncluirAut, *btnProcedimentoAut, *btnExcluirAut;
  // Entry fields of the realised procedures.
  web::Edit *edID_PROCED, *edCD_PROCED, *edDE_PROCED, *edCD_SERVICO, *edCD_CLASS, *edCMPT, *edCD_MEDICO,
      *edDE_MEDICO, *edDOCUMENTO, *edCD_CBO, *edQUANTIDADE, *edNF_OPM, *edSERIE_OPM, *edLOTE_OPM, *edCNPJ_OPM,
      *edREGISTRO_OPM;
  web::Panel *pnOPM, *pnCBO;
  web::Button *btnIncluirRea, *btnExcluirRea, *btnInformacoes;
  // "Procedimentos": the imports of the admission's daily entries, laboratory and radiology requests.
  web::MenuButton* btnProcedimentosRea;
  web::TActionList acoesImportar;
  enum class Origem { Laboratorio, Radiologia, Hospital };
  void Importa(Origem origem);
  web::Button *btnSalvar, *btnCancelar, *btnExcluir, *btnSair, *btnAbrirLancamentos;

 private:
  void MontaCabecalho();
  void MontaInternacao();
  void MontaAutorizacao();
  void MontaRealizados();
  void MontaParto();
  void MontaCritica();
  void LigaRealizados();
  // The surgical team dialog of the procedure in the entry fields and its rows.
  void LancaEquipe();
  // The items of the team of the current realised row (none for a row without role).
  std::vector<int> EquipeAtual();
  // Deletes the rows of `itens` without asking.
  void ExcluiEquipe(const std::vector<int>& itens);
  // Posts the row being appended; false (the row dropped) when a posting rule refuses it.
  bool PostaRealizado();
  // The competence field back to the admission's month.
  void CompetenciaDaInternacao();
  // A list box of codes over `coluna`, shown as `itens` ("code - text" or "code-text").
  web::ComboBox* ListaDeCodigos(web::Container* pai, const std::string& nome, const std::string& coluna,
                                const std::string& rotulo, const std::vector<std::string>& itens);
  void Estado();
  void FechaInternacao();
  // A save check failed: the alert, its tab, its control.
  void Recusa(const std::string& Mensagem, web::TabSheet* Aba, const std::string& Coluna);
  // The realised procedure asked for by a save question goes into the entry fields.
  void LancaSugerido(const std::string& Procedimento);
  // The realised rows with the principal procedure first, numbered anew in the save's changes.
  void PrincipalPrimeiro();
  void Termina();
  // Posts the authorised row being edited.
  void PostaAutorizado();

  // A header check on leaving a field: `Mensagem` (empty: the value passes) shown once for the same value,
  // the focus back in the field.
  void AvisoDeSaida(const std::string& Coluna, const std::string& Valor, const std::string& Mensagem);

  std::vector<std::unique_ptr<web::FieldBinding>> listas_;
  // The value each header field was last refused with.
  std::map<std::string, std::string> recusados_;
  // The marks of the imported sources, written by the save in its transaction.
  std::vector<std::pair<std::string, std::vector<data::TParam>>> marcas_;
  // Saves the admission with its rows and the marks in one transaction; the number of failures.
  int Grava();
  // The procedure text last refused on leaving the procedure field.
  std::string proced_recusado_;
  // The row without role a double click took back into the entry fields: it stays in the AIH until
  // "Incluir" has posted its replacement.
  struct Retirada {
    int item;
    std::string codigo;
  };
  std::optional<Retirada> retirada_;
  // The team a double click took back for re-editing: its own rows, replaced when the dialog ends OK.
  std::vector<int> equipe_editada_;
  // No realised row but the one taken back.
  bool SemRealizados();
  // While an import runs, the datasets of its lookups by text and values.
  struct Lidos;
  std::shared_ptr<Lidos> lidos_;
  // Reads `sql` into `q`; while an import runs, the dataset made before for the same text and values
  // when the connection read the same rows again.
  const data::TClientDataSet& Consulta(data::TClientDataSet& q, const std::string& sql,
                                       const std::vector<data::TParam>& params);
};

TfrmLancar_AIH& frmLancar_AIH();

}  // namespace orv
