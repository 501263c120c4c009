// The insurer account form: opens one account of an admission, attendance sheet or SADT order, edits its
// TISS guide header, lists its launches, and saves it with its CIH row in one transaction, or deletes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "insurer/u_valoracao.h"
#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/db_controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

// The form's own datasets, in a base listed before the form so they outlive the controls bound to them.
// The attendance, insurer, CIH row and patient are read here rather than into the shared modules' sets,
// which other open forms hold.
struct TfrmLancar_ContaDados {
  data::TClientDataSet cdsContaLan{"cdsContaLan"}, cdsContaOut{"cdsContaOut"}, cdsPlan{"cdsPlan"},
      cdsInterna{"cdsInterna"}, cdsFicAte{"cdsFicAte"}, cdsSADT{"cdsSADT"}, cdsConv{"cdsConv"}, cdsCIH{"cdsCIH"},
      cdsPaciente{"cdsPaciente"}, cdsAux{"cdsAux"};
};

class TfrmLancar_Conta : public TfrmLancar_ContaDados, public web::Form {
 public:
  TfrmLancar_Conta();
  ~TfrmLancar_Conta() override;

  // Set by the opener before showing; 0 or below: not given.
  int _Conta = 0, _Ficha = 0, _Internacao = 0, _SADT = 0;

  void UniFormShow();
  void UniFormClose();
  void btnAlterarClick();
  // Starts a new account from an admission, attendance sheet or SADT order (u_abertura_conta).
  void btnNovaContaClick();
  void btnSalvarClick();
  void btnCancelarClick();
  void btnExcluirClick();
  void btnSairClick() { Close(); }
  // TOTAL_GERAL of the account: the exact sum of the eight group totals.
  void TotalizaConta();
  void LimpaTela();
  // Applies the account ("M" after a save, "E" after a delete); false when the save failed.
  bool FinalizaConta(const std::string& Modo);
  // Brings the CIH row of the attendance up to date ("I", "F" or "S"), pending in cdsCIH.
  void GravaCIH(const std::string& Tipo);

  const std::string& ContaImprimir() const { return Conta_Imprimir; }

  // Field-change rules of the launch datasets: the procedure lookup and its valuation, the professional and
  // accreditation, the TISS code checks, the unit value, the line total, the product price and the expense type.
  void Id_Proced_Convenio_OnChange(data::TField& Sender);
  // The procedure's CH value before any professional's accreditation: the coefficient of its code group
  // (none for a procedure without CH or a group without one), and the insurer's exception that wins over it.
  std::optional<valoracao::Valor> ChDoGrupo(const data::TClientDataSet& ds) const;
  std::optional<valoracao::Valor> ChDaExcecao(int64_t id_proced);
  void Cd_Medico_OnChange(data::TField& Sender);
  void Cd_Tiss_Tabela_OnChange(data::TField& Sender);
  void Cd_Grau_Participacao_OnChange(data::TField& Sender);
  void RecalculaValorProcedimento(data::TField& Sender);
  void CalculaTotalLancamento(data::TField& Sender);
  void Cadpro_Convenio_OnChange(data::TField& Sender);
  void Tipo_Despesa_OnChange(data::TField& Sender);
  // After every post and delete of a launch: the group totals of its dataset into the account.
  void TotalizaLancamentos(data::TClientDataSet& DataSet);
  // The group totals of one launch grid into the account, then its TOTAL_GERAL; `ao_abrir`: only those
  // that differ from the account's.
  void TotalizaGrade(data::TClientDataSet& DataSet, bool ao_abrir = false);

  // The launch grids (u_lancamentos_conta.cpp). The Tag of each launch dataset is its item counter.
  // After opening with rows: the counter and the carried times (and type) from the last item.
  void LancamentosAbertos(data::TClientDataSet& DataSet);
  // A new launch: the next item and the defaults of its grid.
  void NovoLancamento(data::TClientDataSet& DataSet);
  // The checks before a launch is posted; a refusal aborts the post, the launch staying in edit.
  void VerificaLancamento(data::TClientDataSet& DataSet);
  // The launch holding the counter gives its number back.
  void ExcluiLancamento(data::TClientDataSet& DataSet);
  // The grids' keys and buttons (GridKey); a read-only grid ignores keys.
  void dbgContaLanKeyDown(int Key);
  void dbgContaOutKeyDown(int Key);

  web::Panel *pnContaLan, *pnContaOut;
  web::Button *btnProfissional_Proc, *btnTabela_Proc, *btnProcedimento_Proc, *btnParticipacao_Proc,
      *btnIncluir_Proc, *btnExcluir_Proc;
  web::Button *btnTipo_Out, *btnTabela_Out, *btnProcedimento_Out, *btnMedMat_Out, *btnIncluir_Out, *btnExcluir_Out;

  web::Panel *pnPaciente, *pnInternacao, *pnAtendimento, *pnSADT, *pnTotais;
  web::PageControl* pcConta;
  web::TabSheet *tsInternacao, *tsObstetricia, *tsAmbulatorial, *tsSADT, *tsServicosProfissionais,
      *tsOutrasDespesas;
  web::DBGrid *dbgContaLan, *dbgContaOut;
  web::CheckBox* cxImprimir;
  web::Button *btnAlterar, *btnNovaConta, *btnSalvar, *btnCancelar, *btnExcluir, *btnSair;

 private:
  friend class TAberturaConta;

  void MontaCabecalho();
  void MontaGuia(web::TabSheet* aba, char tipo);
  void MontaObstetricia();
  void MontaTotais();
  // The list picker of `campo` on the tab of `tipo` beside its edit, and its description box.
  void ListaComDescricao(web::Panel* linha, const std::string& campo, char tipo, web::Control* edit);
  // An edit of `campo` on the tab of `tipo`.
  web::Control* EditDoCampo(const std::string& campo, char tipo) const;
  web::TabSheet* AbaDoTipo(char tipo) const;
  char TipoVisivel() const;
  // The account number typed, or picked in the account search; empty when none.
  std::string PesquisaConta();
  // Reads the account `Conta` into cdsConta and its datasets; false when it does not open.
  bool AbreConta();
  void MostraTipo(char tipo);
  void FechaConta();
  void Estado(bool aberta);
  void BuscaProcedimento();
  // Field set-up, display formats and change rules of the launch and plan datasets, once they are open.
  void PreparaLancamentos();
  void ImprimeConta();
  // For a new account of kind `tipo`: the message of ContaDoAtendimentoExiste when its attendance has one.
  bool ContaDoAtendimento(char tipo);
  // Columns, buttons and panels of the two launch grids, and the launch datasets' events.
  void MontaLancamentos();
  // Step 3 of the show: the grids' editors select their text when entered.
  void ConfiguraEditoresGrid();

  std::string Conta, Internacao, NFicha, Conta_Imprimir;
  std::string TipoDespesa, ProcInicio, ProcFim, OutInicio, OutFim;
  std::vector<std::unique_ptr<web::FieldBinding>> descricoes_;
  // Set when the question about a procedure of a table the insurer does not use was answered No.
  bool tabela_recusada_ = false;
};

TfrmLancar_Conta& frmLancar_Conta();

// Where the table check finds `tabela` among the insurer's (row of `convenio`) price tables, in its order
// (professional, hospital, SADT, gases, drugs, materials, fees, daily rates, rentals, the abbreviation); -1 when none.
int OrdemTabelaConvenio(const data::TClientDataSet& convenio, const std::string& tabela);

// "Já existe a Conta de Nº ..." when `sql` (text 11, 13 or 14 of TContas) finds an account of the
// attendance named `atendimento`, read through the shared reader in the open transaction, if any.
bool ContaDoAtendimentoExiste(const std::string& sql, std::vector<data::TParam> params, const char* atendimento);

// An account is open while cdsConta holds its row, a new one still being inserted included.
bool ContaAberta(const data::TClientDataSet& conta);

// Reads `sql` of an entity class with `params` through the shared reader into `destino`, which keeps the
// provider it is saved through.
void LeConsulta(data::TClientDataSet& destino, const std::string& sql, std::vector<data::TParam> params);

}  // namespace orv
