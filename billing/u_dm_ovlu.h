// The billing data module of a session: the providers and client datasets of the billing tables, where
// their new keys come from and how a parent's new key reaches its children within one save, the
// SIGTAP checks, the TISS message hash and the institution's switches.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/data/dataset.h"
#include "platform/data/sql_provider.h"
#include "shell/u_data_module.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"

namespace orv {

class TdmOvlu : public TDataModule {
 public:
  // The session's module, over the session's main data module and settings.
  TdmOvlu();
  // `codificacao_hash`: "UTF-8" or "ISO-8859-1", as the setting [tiss] codificacao_hash.
  explicit TdmOvlu(Tdm& dm, std::string codificacao_hash = "UTF-8");
  ~TdmOvlu() override;

  // Launches dated inside a closed competence cannot be saved (FLG_BLOQUEIO_COMPETENCIA = "S").
  bool vBloquearCompFechada = false;
  // Professionals must be lotated in the unit (FLG_VALIDAR_LOTACAO = "S").
  bool vValidarLotacao = false;
  // Individual BPA lines check the patient's national health card (FLG_CNS_BPI = "S").
  bool vVerificarCnsBpi = false;
  // The session's stock unit: the institution's CD_UNIDADE_ESTOQUE, else the working unit.
  int Unidade_Estoque = 0;

  // Message boxes of the checks (MostraMensagem unless replaced).
  ExibeMensagem Mensagens;
  // Yes/No questions (MostraPergunta unless replaced): 6 is Yes.
  std::function<int(const std::string& texto)> Perguntas;

  // cdsIntPRea's counter while a caller deletes procedure rows without asking.
  static constexpr int kExcluiSemPerguntar = 99999;

  // Client datasets over the module's providers.
  data::TClientDataSet cdsConv{"cdsConv"}, cdsCoeficiente{"cdsCoeficiente"}, cdsTab{"cdsTab"}, cdsEspec{"cdsEspec"},
      cdsCbo{"cdsCbo"}, cdsCID{"cdsCID"}, cdsCompetencia{"cdsCompetencia"}, cdsProc{"cdsProc"},
      cdsProcedim{"cdsProcedim"}, cdsProcUnif{"cdsProcUnif"}, cdsUnif{"cdsUnif"}, cdsProcCBHPM{"cdsProcCBHPM"},
      cdsProcAMB{"cdsProcAMB"}, cdsProcSIH{"cdsProcSIH"}, cdsProcSIA{"cdsProcSIA"}, cdsCadProced{"cdsCadProced"},
      cdsProcUni{"cdsProcUni"}, cdsPCBO{"cdsPCBO"}, cdsPM{"cdsPM"}, cdsPC{"cdsPC"}, cdsPCS{"cdsPCS"}, cdsPTR{"cdsPTR"},
      cdsPSRV{"cdsPSRV"}, cdsPReg{"cdsPReg"}, cdsProcHor{"cdsProcHor"}, cdsGru{"cdsGru"}, cdsSub{"cdsSub"},
      cdsOrg{"cdsOrg"}, cdsMod{"cdsMod"}, cdsServ{"cdsServ"}, cdsClass{"cdsClass"}, cdsReg{"cdsReg"},
      cdsHab{"cdsHab"}, cdsAtrib{"cdsAtrib"}, cdsChk{"cdsChk"}, cdsClin{"cdsClin"}, cdsInterna{"cdsInterna"},
      cdsCIHInt{"cdsCIHInt"}, cdsIntPRea{"cdsIntPRea"}, cdsConta{"cdsConta"}, cdsCIH{"cdsCIH"}, cdsPos{"cdsPos"},
      cdsProd{"cdsProd"}, cdsSADT{"cdsSADT"}, cdsVisa{"cdsVisa"}, cdsCadEst{"cdsCadEst"};
  // Working sets without a provider: filled by other code, never saved through this module.
  // cdsContaAux holds copies of account launches.
  data::TClientDataSet cdsAux{"cdsAux"}, cdsFicAte{"cdsFicAte"}, cdsMedEsp{"cdsMedEsp"}, cdsProcPad{"cdsProcPad"},
      cdsCadUniServ{"cdsCadUniServ"}, cdsContaAux{"cdsContaAux"}, cdsBPA_TU{"cdsBPA_TU"},
      cdsBPA_Salvar{"cdsBPA_Salvar"}, cdsRAAS_TU{"cdsRAAS_TU"}, cdsRAAS_Salvar{"cdsRAAS_Salvar"};

  // Statements run after a record of provider `dsp` is applied, before its log entry; their failures
  // are ignored.
  using AposAtualizar = std::function<void(data::TDeltaRecord&, data::UpdateKind)>;
  void DefineAposAtualizar(std::string_view dsp, AposAtualizar acao);

  // A save starts: no parent key is kept from an earlier one.
  void IniciaGravacao() override;
  // After a commit, the follow-up statements that failed are shown and logged; a rollback drops them.
  void TerminaGravacao(bool gravou) override;

  // --- Posting rules (u_dm_ovlu_regras.cpp): a refusal shows its message and aborts silently ---
  void cdsInternaBeforePost(data::TClientDataSet& cds);
  void cdsCIHIntBeforePost(data::TClientDataSet& cds);
  void cdsIntPReaBeforePost(data::TClientDataSet& cds);
  // The account header checks, on the current row of cdsConta (also when a copied launch is posted).
  void cdsContaBeforePost(data::TClientDataSet& cds);
  void cdsProdBeforePost(data::TClientDataSet& cds);
  void cdsPosBeforePost(data::TClientDataSet& cds);
  void cdsSADTBeforePost(data::TClientDataSet& cds);
  void cdsVisaBeforePost(data::TClientDataSet& cds);

  // --- SIGTAP checks ---
  bool Validar_Cid_Principal(const std::string& Procedimento, const std::string& Cid);
  bool Validar_Cid_Secundario(const std::string& Procedimento, const std::string& Cid);
  bool Validar_Procedimento_Check(const std::string& Procedimento, int Check);
  bool Validar_Procedimento_Cbo(const std::string& Procedimento, const std::string& Cbo);
  bool Validar_Proc_Registro(const std::string& Procedimento, const std::string& Registro);
  bool Validar_Procedimento(const std::string& Cbo, const std::string& Procedimento, const std::string& Idade,
                            const std::string& Sexo, const std::string& Cns_Profissional, const std::string& Cid,
                            const std::string& Carater_Atend, const std::string& Matricula);
  bool Validar_Proc_Serv_Class(const std::string& Procedimento, const std::string& Servico,
                               const std::string& Classificacao);
  // Fills CD_SERVICO and CD_CLASS of the record of `Campo` (an outpatient line's procedure field).
  void Verifica_Servico_Classificacao(data::TField& Campo);
  bool Validar_Proc_RAAS(data::TClientDataSet& cdsFicha);
  static bool Procedimento_de_Parto(const std::string& Procedimento);

  // --- TISS ---
  // The hash of a TISS message's content (its element texts joined, the hash element left out).
  std::string CalcHASH(const std::string& Mensagem) const;

 private:
  // A kind of parent whose new key its children with key 0 take within the same save.
  enum class Pai { Nenhum, Convenio, Procedimento, Internacao, Conta, Sadt };
  struct ChavePai {
    int chave = 0;  // the key of the last parent inserted in this save
    int novos = 0;  // parents inserted in this save
  };
  struct Triplo;

  void CriaProvider(const Triplo& t);
  void AplicaRegra(const Triplo& t, data::TSQLProvider& p, data::TDeltaRecord& delta);
  void GuardaPai(Pai pai, data::TSQLProvider& p, int chave);
  int ChaveDoPai(Pai pai, const std::string& tabela);
  void Mostra(const std::string& texto, TipoMensagem tipo) const;
  int Pergunta(const std::string& texto) const;
  // Opening preparation and record defaults (u_dm_ovlu_preparo.cpp).
  void PreparaDatasets();
  // Posting rules and after-save statements (u_dm_ovlu_regras.cpp).
  void CriaRegras();
  // Runs a follow-up statement of a save; a failure is kept for TerminaGravacao, the save goes on.
  void Posterior(const std::string& tabela, const std::string& sql, const std::vector<data::TParam>& params);
  void FalhaPosterior(const std::string& tabela, const std::string& causa);
  // Shows `texto` and aborts the post silently.
  [[noreturn]] void Recusa(const std::string& texto, TipoMensagem tipo) const;
  // Refusals of the outpatient rows shared by several datasets.
  void CompetenciaFechada(data::TClientDataSet& cds);
  void Lotacao(data::TClientDataSet& cds);
  bool HaLinha(const std::string& sql, const std::vector<data::TParam>& params);

  Tdm& dm_;
  std::string codificacao_hash_;
  std::map<Pai, ChavePai> pais_;
  std::map<std::string, AposAtualizar> apos_;
  // Follow-up statements of the save in progress that failed: table and cause.
  std::vector<std::pair<std::string, std::string>> falhas_posteriores_;
};

// The current session's billing data module (on the session's worker only).
TdmOvlu& dmOvlu();
// The module's admission and its realised procedures, by their short names.
inline data::TClientDataSet& Interna() { return dmOvlu().cdsInterna; }
inline data::TClientDataSet& IntPRea() { return dmOvlu().cdsIntPRea; }
// The stock unit's code as a bound value.
inline data::Variant UnidadeEstoque() { return data::Variant(static_cast<int64_t>(dmOvlu().Unidade_Estoque)); }

// Copies the switches the main form has read into the session's billing data module; app hands it to
// the session factory.
void CopiaChavesInstituicao(const ChavesInstituicao& chaves);

}  // namespace orv
