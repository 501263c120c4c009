/*
 * Gives the billing screens their database access: a static table describes each provider, and the
 * constructor turns its rows into providers, connected to client datasets where the module owns
 * them. On a save, hooks around each record compare old values on changes, hand out new keys on
 * inserts and run follow-up actions afterwards. Parent keys travel to child rows through pais_, so
 * parents must be saved before their children, and IniciaGravacao has to clear that state before
 * each save. Failures of follow-up actions are collected apart from the save itself.
 */
#include "billing/u_dm_ovlu.h"

#include <cstdio>

#include "billing/u_hash_tiss.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_Cadproced.h"
#include "model/u_classe_cadproced_caduni.h"
#include "model/u_classe_cbpa.h"
#include "model/u_classe_cid.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_clinica.h"
#include "model/u_classe_Coeficientes.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_especialidades.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_pc.h"
#include "model/u_classe_Pcbo.h"
#include "model/u_classe_pcs.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_Pm.h"
#include "model/u_classe_preg.h"
#include "model/u_classe_preg_horario.h"
#include "model/u_classe_Proced_amb.h"
#include "model/u_classe_Proced_cbhpm.h"
#include "model/u_classe_proced_conv_ch.h"
#include "model/u_classe_Proced_sia.h"
#include "model/u_classe_Proced_sih.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_producao.h"
#include "model/u_classe_Psrv.h"
#include "model/u_classe_ptr.h"
#include "model/u_classe_sadt.h"
#include "model/u_classe_Tabelas.h"
#include "model/u_classe_tu_atributo.h"
#include "model/u_classe_Tu_cbo.h"
#include "model/u_classe_tu_check.h"
#include "model/u_classe_tu_forma_organizacao.h"
#include "model/u_classe_tu_grupo_proced.h"
#include "model/u_classe_tu_habilitacao.h"
#include "model/u_classe_tu_modalidade.h"
#include "model/u_classe_Tu_serv_class.h"
#include "model/u_classe_Tu_servico.h"
#include "model/u_classe_tu_subgrupo_proced.h"
#include "model/u_classe_tu_tipo_registro.h"
#include "model/u_classe_vs_producao.h"
#include "platform/base/text.h"
#include "platform/data/errors.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"

namespace orv {

namespace {

// Gives the table classes one common function type, so that kTriplos can hold them as plain
// pointers; the class itself is asked for when CriaProvider calls the pointer.
template <class T>
const TClasse_Base& Classe() {
  return T::Classe();
}

// "PRODUCAO-" and unit 12 give PRODUCAO-0000012: one sequence per unit.
std::string ContadorDaUnidade(const std::string& prefixo, const data::Variant& unidade) {
  // The width of 7 is a minimum: unit 12345678 keeps its eight digits. The buffer holds the
  // longest 64-bit number with its sign.
  char digitos[32];
  std::snprintf(digitos, sizeof digitos, "%07lld", static_cast<long long>(unidade.AsInt64()));
  return prefixo + digitos;
}

// Zero stands for a key still to be given during the save. Null does not count as zero, so a row
// without a parent key is left as it is.
bool EhZero(const data::Variant& v) { return !v.IsNull() && v.AsInt64() == 0; }

// Compares prefixes of differing length: "223505" passes through "22" and "352210" through "3522",
// but "352110" matches none. An empty code fails, so the caller tests for that first.
bool CboDaSaude(const std::string& codigo) {
  for (const char* familia : {"22", "322", "3522", "515"})
    if (codigo.starts_with(familia)) return true;
  return false;
}

// Checks the family before the table, so a code from outside the accepted families is refused even
// if TU_CBO contains it. Both refusals use the same message.
void CD_CBO_OnChange(data::TField& campo) {
  const std::string codigo = campo.AsString();
  if (!codigo.empty() && !CboDaSaude(codigo)) {
    // The description goes first so that it does not outlast its code; a dataset without DE_CBO is
    // accepted. Should clearing the code fire this handler again, the empty text skips this
    // branch, so it does not loop.
    if (data::TField* de = campo.DataSet().FindField("DE_CBO")) de->Clear();
    campo.Clear();
    MostraMensagem("CBO não encontrado!", 0);
    return;
  }
  ValidaCampoTabela("TU_CBO", "CD_CBO", "DE_CBO", "DE_CBO", "CBO não encontrado!", "S", &campo, "N");
}

}  // namespace

// One billing table: its query, provider and (unless forms own it) client dataset, and the key rule
// the provider applies to an inserted record.
struct TdmOvlu::Triplo {
  const char* nome;  // "Conv": dspConv, cdsConv
  const char* tabela;
  // A function rather than an object, so that the static table does not need the class objects
  // while it is being built.
  const TClasse_Base& (*classe)();
  // A pointer to member, because the table is shared by the instances of the module: CriaProvider
  // applies it to its own instance to reach that one's dataset.
  data::TClientDataSet TdmOvlu::*cds;  // nullptr: forms own the dataset
  const char* indice;
  bool registra_log;
  // A child whose `campo_pai` is 0 takes the key its parent kind received in this save.
  Pai filho_de = Pai::Nenhum;
  // Required when filho_de names a parent kind; AplicaRegra looks the column up by this name.
  const char* campo_pai = nullptr;
  // `campo` takes a number of counter `contador` (always, or only when it is 0); a counter ending in
  // "-" is one per unit. With `gera_pai` the row's `campo` is then kept as that kind's key.
  const char* campo = nullptr;
  // Needs campo as well, and a name ending in "-" also needs a CD_UNIDADE column in the inserted
  // row.
  const char* contador = nullptr;
  // When true, a key already filled in is respected: CD_CONVENIO 15 stays 15, and 0 takes the next
  // number. When false, the counter's number replaces whatever the row holds.
  bool so_zero = false;
  // The key is remembered whether it came from the counter or was already in the row; campo must
  // be set for this.
  Pai gera_pai = Pai::Nenhum;
};

// Takes the main module and the hash encoding from the current session; the other constructor
// receives both explicitly.
TdmOvlu::TdmOvlu() : TdmOvlu(dm(), SessaoAtual().config.tiss_codificacao_hash) {}

// The main module is held by reference and used again in the destructor, so it must outlive this
// object.
TdmOvlu::TdmOvlu(Tdm& dm, std::string codificacao_hash)
    : TDataModule("dmOvlu"), dm_(dm), codificacao_hash_(std::move(codificacao_hash)) {
  // The default shows messages to the user; it can be replaced, or emptied to silence them.
  Mensagens = [](const std::string& texto, TipoMensagem tipo) { MostraMensagem(texto, static_cast<int>(tipo)); };
  // Must stay static: the hooks made in CriaProvider keep references to these rows long after the
  // constructor has returned. Rows that stop at the log flag have no key rule. One table may
  // appear in several rows, as PRODUCAO does in Enf and Prod, which draw on the same per-unit
  // counter so that their numbers do not collide.
  static const Triplo kTriplos[] = {
      {.nome = "Conv",
       .tabela = "CONVENIOS",
       .classe = Classe<TConvenios>,
       .cds = &TdmOvlu::cdsConv,
       .indice = "",
       .registra_log = true,
       .campo = "CD_CONVENIO",
       .contador = "CONVENIOS",
       .so_zero = true,
       .gera_pai = Pai::Convenio},
      {.nome = "Plan",
       .tabela = "PLANOS",
       .classe = Classe<TPlanos>,
       .cds = nullptr,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Convenio,
       .campo_pai = "CD_CONVENIO"},
      {"Coeficiente", "COEFICIENTES", Classe<TCoeficientes>, &TdmOvlu::cdsCoeficiente, "", true},
      {"Tab", "TABELAS", Classe<TTabelas>, &TdmOvlu::cdsTab, "", true},
      {"Espec", "ESPECIALIDADES", Classe<TEspecialidades>, &TdmOvlu::cdsEspec, "", true},
      {"Cbo", "TU_CBO", Classe<TTu_cbo>, &TdmOvlu::cdsCbo, "CD_CBO", true},
      {"CID", "CID", Classe<TCid>, &TdmOvlu::cdsCID, "CD_CID", true},
      {"Competencia", "CBPA", Classe<TCbpa>, &TdmOvlu::cdsCompetencia, "", true},
      {"Excessao", "PROCED_CONV_CH", Classe<TProced_conv_ch>, nullptr, "", true},
      {.nome = "Proc",
       .tabela = "PROCEDIMENTO",
       .classe = Classe<TProcedimento>,
       .cds = &TdmOvlu::cdsProc,
       .indice = "",
       .registra_log = true,
       .campo = "ID_PROCED",
       .contador = "PROCEDIMENTO",
       .gera_pai = Pai::Procedimento},
      {"Procedim", "PROCEDIMENTO", Classe<TProcedimento>, &TdmOvlu::cdsProcedim, "CD_PROCED", true},
      {.nome = "ProcUnif",
       .tabela = "PROCED_TABUNIF",
       .classe = Classe<TProced_tabunif>,
       .cds = &TdmOvlu::cdsProcUnif,
       .indice = "ID_PROCED",
       .registra_log = true,
       .filho_de = Pai::Procedimento,
       .campo_pai = "ID_PROCED"},
      {"Unif", "PROCED_TABUNIF", Classe<TProced_tabunif>, &TdmOvlu::cdsUnif, "ID_PROCED", true},
      {.nome = "ProcCBHPM",
       .tabela = "PROCED_CBHPM",
       .classe = Classe<TProced_cbhpm>,
       .cds = &TdmOvlu::cdsProcCBHPM,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Procedimento,
       .campo_pai = "ID_PROCED"},
      {.nome = "ProcAMB",
       .tabela = "PROCED_AMB",
       .classe = Classe<TProced_amb>,
       .cds = &TdmOvlu::cdsProcAMB,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Procedimento,
       .campo_pai = "ID_PROCED"},
      {.nome = "ProcSIH",
       .tabela = "PROCED_SIH",
       .classe = Classe<TProced_sih>,
       .cds = &TdmOvlu::cdsProcSIH,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Procedimento,
       .campo_pai = "ID_PROCED"},
      {.nome = "ProcSIA",
       .tabela = "PROCED_SIA",
       .classe = Classe<TProced_sia>,
       .cds = &TdmOvlu::cdsProcSIA,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Procedimento,
       .campo_pai = "ID_PROCED"},
      {"CadProced", "CADPROCED", Classe<TCadproced>, &TdmOvlu::cdsCadProced, "CD_PROCED", true},
      {"ProcUni", "CADPROCED_CADUNI", Classe<TCadproced_caduni>, &TdmOvlu::cdsProcUni, "", true},
      {"PCBO", "PCBO", Classe<TPcbo>, &TdmOvlu::cdsPCBO, "CD_PROCED;CD_CBO;", true},
      {"PM", "PM", Classe<TPm>, &TdmOvlu::cdsPM, "CD_PROCED;CD_MODALIDADE;", true},
      {"PC", "PC", Classe<TPc>, &TdmOvlu::cdsPC, "", false},
      {"PCS", "PCS", Classe<TPcs>, &TdmOvlu::cdsPCS, "CD_PROCED;CD_CID;", false},
      {"PTR", "PTR", Classe<TPtr>, &TdmOvlu::cdsPTR, "CD_PROCED;CD_REGISTRO;", false},
      {"PSRV", "PSRV", Classe<TPsrv>, &TdmOvlu::cdsPSRV, "CD_PROCED;CD_SERVICO;CD_CLASS", false},
      {"PReg", "PREG", Classe<TPreg>, &TdmOvlu::cdsPReg, "CD_PROCED;CD_REGRA;", false},
      {.nome = "Prochor",
       .tabela = "PREG_HORARIO",
       .classe = Classe<TPreg_horario>,
       .cds = &TdmOvlu::cdsProcHor,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Procedimento,
       .campo_pai = "ID_PROCED"},
      {"Gru", "TU_GRUPO_PROCED", Classe<TTu_grupo_proced>, &TdmOvlu::cdsGru, "CD_GRUPO_PROCED", false},
      {"Sub", "TU_SUBGRUPO_PROCED", Classe<TTu_subgrupo_proced>, &TdmOvlu::cdsSub,
       "CD_GRUPO_PROCED;CD_SUBGRUPO_PROCED;", false},
      {"Org", "TU_FORMA_ORGANIZACAO", Classe<TTu_forma_organizacao>, &TdmOvlu::cdsOrg,
       "CD_GRUPO_PROCED;CD_SUBGRUPO_PROCED;CD_FORMA_ORGANIZACAO;", false},
      {"Mod", "TU_MODALIDADE", Classe<TTu_modalidade>, &TdmOvlu::cdsMod, "CD_MODALIDADE", false},
      {"Serv", "TU_SERVICO", Classe<TTu_servico>, &TdmOvlu::cdsServ, "CD_SERVICO", false},
      {"Class", "TU_SERV_CLASS", Classe<TTu_serv_class>, &TdmOvlu::cdsClass, "CD_SERVICO;CD_CLASS;", false},
      {"Reg", "TU_TIPO_REGISTRO", Classe<TTu_tipo_registro>, &TdmOvlu::cdsReg, "CD_REGISTRO", false},
      {"Hab", "TU_HABILITACAO", Classe<TTu_habilitacao>, &TdmOvlu::cdsHab, "CD_HABILITACAO", false},
      {"Atrib", "TU_ATRIBUTO", Classe<TTu_atributo>, &TdmOvlu::cdsAtrib, "CD_ATRIBUTO", false},
      {"Chk", "TU_CHECK", Classe<TTu_check>, &TdmOvlu::cdsChk, "", false},
      {"Clin", "CLINICA", Classe<TClinica>, &TdmOvlu::cdsClin, "CD_CLINICA", false},
      {.nome = "Interna",
       .tabela = "INTERNACAO",
       .classe = Classe<TInternacao>,
       .cds = &TdmOvlu::cdsInterna,
       .indice = "",
       .registra_log = true,
       .campo = "ID_INTERNACAO",
       .contador = "INTERNACAO",
       .gera_pai = Pai::Internacao},
      {"CIHInt", "INTERNACAO", Classe<TInternacao>, &TdmOvlu::cdsCIHInt, "", true},
      {.nome = "IntPAut",
       .tabela = "INTER_PROCED_AUTORIZADO",
       .classe = Classe<TInter_proced_autorizado>,
       .cds = nullptr,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Internacao,
       .campo_pai = "ID_INTERNACAO"},
      {.nome = "IntPRea",
       .tabela = "INTER_PROCED_REALIZADO",
       .classe = Classe<TInter_proced_realizado>,
       .cds = &TdmOvlu::cdsIntPRea,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Internacao,
       .campo_pai = "ID_INTERNACAO"},
      {.nome = "Conta",
       .tabela = "CONTAS",
       .classe = Classe<TContas>,
       .cds = &TdmOvlu::cdsConta,
       .indice = "",
       .registra_log = true,
       .campo = "CD_CONTA",
       .contador = "CONTAS",
       .gera_pai = Pai::Conta},
      {.nome = "ContaLan",
       .tabela = "CONTAS_LANCTOS",
       .classe = Classe<TContas_lanctos>,
       .cds = nullptr,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Conta,
       .campo_pai = "CD_CONTA"},
      {.nome = "ContaOut",
       .tabela = "CONTAS_LANCTOS",
       .classe = Classe<TContas_lanctos>,
       .cds = nullptr,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Conta,
       .campo_pai = "CD_CONTA"},
      {.nome = "CIH",
       .tabela = "CIH",
       .classe = Classe<TCih>,
       .cds = &TdmOvlu::cdsCIH,
       .indice = "",
       .registra_log = true,
       .campo = "CD_CIH",
       .contador = "CIH"},
      {"Pos", "FICHAATENDIMENTO", Classe<TFichaatendimento>, &TdmOvlu::cdsPos, "", true},
      {.nome = "ProFic",
       .tabela = "PROCEDFICHA",
       .classe = Classe<TProcedficha>,
       .cds = nullptr,
       .indice = "",
       .registra_log = true,
       .campo = "CODIGO",
       .contador = "PROCEDFICHA"},
      {.nome = "Enf",
       .tabela = "PRODUCAO",
       .classe = Classe<TProducao>,
       .cds = nullptr,
       .indice = "",
       .registra_log = true,
       .campo = "NPRODUCAO",
       .contador = "PRODUCAO-"},
      {.nome = "Prod",
       .tabela = "PRODUCAO",
       .classe = Classe<TProducao>,
       .cds = &TdmOvlu::cdsProd,
       .indice = "",
       .registra_log = true,
       .campo = "NPRODUCAO",
       .contador = "PRODUCAO-"},
      {.nome = "SADT",
       .tabela = "SADT",
       .classe = Classe<TSadt>,
       .cds = &TdmOvlu::cdsSADT,
       .indice = "",
       .registra_log = true,
       .campo = "NFICHA",
       .contador = "SADT-",
       .gera_pai = Pai::Sadt},
      {.nome = "ProSADT",
       .tabela = "PROCEDSADT",
       .classe = Classe<TProcedsadt>,
       .cds = nullptr,
       .indice = "",
       .registra_log = true,
       .filho_de = Pai::Sadt,
       .campo_pai = "NFICHA",
       .campo = "CODIGO",
       .contador = "PROCEDSADT"},
      {"Visa", "VS_PRODUCAO", Classe<TVs_producao>, &TdmOvlu::cdsVisa, "", true},
      {"Cadest", "CADEST", Classe<TCadest>, &TdmOvlu::cdsCadEst, "", true},
  };
  for (const Triplo& t : kTriplos) CriaProvider(t);

  // Copies of an account's launches: saving them through CONTAS would make new accounts of them.
  cdsContaAux.BeforeApplyUpdates = [](data::TClientDataSet&) {
    throw data::EDatabaseError(
        "Não foi possível gravar cdsContaAux: ele guarda cópias dos lançamentos da conta e não é gravado no banco "
        "de dados!");
  };
  // Drops the sort order on closing, so that an order chosen for one set of rows does not carry
  // over to the next opening.
  cdsBPA_TU.AfterClose = [](data::TClientDataSet& d) { d.SetIndexFieldNames(""); };
  cdsCbo.OnNewRecord = [](data::TClientDataSet& d) { d.FieldByName("FLG_ATIVO").SetAsString("T"); };
  // A specialty's occupation is one of the health families.
  cdsEspec.AfterOpen = [](data::TClientDataSet& d) {
    // Attached on opening, when the fields are there to be found; a query without CD_CBO simply
    // gets no check.
    if (data::TField* cbo = d.FindField("CD_CBO")) cbo->OnChange = CD_CBO_OnChange;
  };

  using data::FieldType;
  auto campos = [](data::TClientDataSet& cds, std::initializer_list<std::pair<const char*, FieldType>> lista) {
    for (const auto& [nome, tipo] : lista) cds.AddField(nome, tipo);
  };
  const FieldType S = FieldType::String, I = FieldType::Integer, D = FieldType::Date;
  // This dataset has no row in kTriplos and so no query to give it columns; they are declared
  // here. Codes, year and month are text, which keeps leading zeros such as "03".
  campos(cdsBPA_Salvar,
         {{"CD_UNIDADE", I},       {"ANO", S},           {"MES", S},
          {"CD_PROCED", S},        {"CD_ESPEC", S},      {"CD_FXETA", S},
          {"QTD", I},              {"IDADE", S},         {"CD_CBO", S},
          {"CNS_MEDICO", S},       {"DATA_ATEND", D},    {"CNS_PACIENTE", S},
          {"SEXO", S},             {"CD_MUNICIPIO", S},  {"CD_CID", S},
          {"CD_CARATER_ATEND", S}, {"NAUT", S},          {"PACIENTE", S},
          {"DTNASCTO", D},         {"CD_RACA", S},       {"TIPO_BPA", S},
          {"CD_ETNIA", S},         {"CD_NACIONALIDADE", S}, {"PRD_SERVICO", S},
          {"PRD_CLASS", S},        {"PRD_EQUIPE", S},    {"PRD_LOGRAD_PCNTE", S},
          {"PRD_END_PCNTE", S},    {"PRD_NUM_PCNTE", S}, {"PRD_COMPL_PCNTE", S},
          {"PRD_CEP_PCNTE", S},    {"PRD_BAIRRO_PCNTE", S}, {"PRD_DDTEL_PCNTE", S},
          {"PRD_TEL_PCNTE", S},    {"PRD_EMAIL_PCNTE", S}, {"MEDICO", S},
          {"CPF_PACIENTE", S}});
  // Declared by hand for the same reason as cdsBPA_Salvar. ID_FATURA_RAAS is a Largeint, since its
  // values may exceed the range of an Integer.
  campos(cdsRAAS_Salvar,
         {{"CD_UNIDADE", I},     {"ANO", S},           {"MES", S},           {"CD_PROCED", S},
          {"CD_TIPOATEND", S},   {"CD_ESPEC", S},      {"CD_GRUPOATEND", S}, {"CD_FXETA", S},
          {"QTD", I},            {"IDADE", S},         {"CD_CBO", S},        {"CNS_MEDICO", S},
          {"DATA_ATEND", D},     {"CNS_PACIENTE", S},  {"SEXO", S},          {"CD_MUNICIPIO", S},
          {"CD_CID", S},         {"CD_CARATER_ATEND", S}, {"CD_AUTORIZACAO", S}, {"PACIENTE", S},
          {"DTNASCTO", D},       {"CD_RACA", S},       {"TIPO_RAAS", S},     {"CD_ETNIA", S},
          {"CD_NACIONALIDADE", S}, {"CD_SERVICO", S},  {"CD_CLASS", S},      {"CD_EQUIPE", S},
          {"CD_LOGRAD", S},      {"ENDERECO", S},      {"NUMERO", S},        {"COMPLEMENTO", S},
          {"CEP", S},            {"BAIRRO", S},        {"EMAIL", S},         {"MEDICO", S},
          {"MAE", S},            {"RESPONSAVEL", S},   {"FONE", S},          {"CELULAR", S},
          {"ID_FATURA_RAAS", FieldType::Largeint},     {"NMATRICULA", I},    {"CD_ORIGEM", S},
          {"CD_DESTINO", S},     {"FLG_LOCAL", S},     {"DT_ADMISSAO", D},   {"DT_CONCLUSAO", D},
          {"FLG_RUA", S},        {"FLG_COBERTURA", S}, {"CNES_COBERTURA", S}, {"FLG_DROGA", S}});

  // Runs after the providers and the hand-made fields exist, so that the preparation and the rules
  // can rely on them.
  PreparaDatasets();
  CriaRegras();
  // Registration comes last: if an earlier step throws, the destructor does not run, and the main
  // module would be left listing an object that is gone.
  dm_.RegistraModulo(*this);
}

TdmOvlu::~TdmOvlu() { dm_.RemoveModulo(*this); }

namespace {

// Clerks of several sessions (and instances) edit the same billing rows: a change also compares the old
// value of each column it writes, so that one another clerk changed meanwhile fails the save (no row
// found) instead of being written over.
void ComparaAlterados(data::TDeltaRecord& delta) {
  // An unassigned new value means the column was not changed, so it is left out of the comparison.
  // Example: a change of QTD from 5 to 8 also requires QTD = 5 in the database; if another clerk
  // has made it 6, no row matches. Two clerks who change different columns of one row do not block
  // each other through this check.
  for (size_t i = 0; i < delta.FieldCount(); ++i) {
    data::TDeltaField& f = delta.Fields(i);
    // The flag is added to those already set, so the key columns chosen for finding the row stay
    // in force.
    if ((f.ProviderFlags & data::pfInUpdate) && !f.NewValue.IsUnassigned()) f.ProviderFlags |= data::pfInWhere;
  }
}

}  // namespace

// Creates the provider, lets the main module configure it, then wraps the hooks that this
// configuration installed. The order matters: configuring after the wrapping could replace the
// hooks that apply the key rules.
void TdmOvlu::CriaProvider(const Triplo& t) {
  data::TSQLProvider& p = AddProvider(std::string("dsp") + t.nome, &dm_.Conexao);
  dm_.ConfiguraProvider(p, t.classe(), t.tabela, "", t.registra_log);
  // The previous hook is moved into the new one, which calls it first. The row is captured by
  // reference, which works because kTriplos is static.
  p.BeforeUpdateRecord = [this, &t, flags = std::move(p.BeforeUpdateRecord)](
                             data::TSQLProvider& pr, data::TDeltaRecord& delta, data::UpdateKind kind, bool& applied) {
    flags(pr, delta, kind, applied);
    // Runs after the configured hook, so it adds to the update flags as that hook leaves them.
    // Deletions get neither this comparison nor a key rule.
    if (kind == data::UpdateKind::Modify) ComparaAlterados(delta);
    if (kind == data::UpdateKind::Insert) AplicaRegra(t, pr, delta);
  };
  p.AfterUpdateRecord = [this, log = std::move(p.AfterUpdateRecord)](data::TSQLProvider& pr, data::TDeltaRecord& delta,
                                                                     data::UpdateKind kind) {
    // The action is looked up at each update rather than when the provider is made, so
    // DefineAposAtualizar may be called at a later time. An empty action counts as none.
    auto it = apos_.find(UpperAscii(pr.Name));
    if (it != apos_.end() && it->second) {
      try {
        it->second(delta, kind);
      } catch (const std::exception& e) {
        // The record has already been written, so an exception here does not fail the save; it is
        // passed on with the provider's name, and the log below still runs.
        FalhaPosterior(pr.Name, e.what());
      }
    }
    if (log) log(pr, delta, kind);
  };
  // For these rows the work ends with the provider: the forms own the datasets and have to connect
  // them to it.
  if (!t.cds) return;
  data::TClientDataSet& cds = this->*t.cds;
  cds.ProviderName = p.Name;
  cds.Provider = &p;
  cds.SetIndexFieldNames(t.indice);
  AddDataSet(cds);
}

// Fills the keys of an inserted row in the order parent key, own key, remembered key. For ProSADT
// with NFICHA 0, NFICHA first takes the key of the new SADT row, then CODIGO takes a number from
// the PROCEDSADT counter.
void TdmOvlu::AplicaRegra(const Triplo& t, data::TSQLProvider& p, data::TDeltaRecord& delta) {
  if (t.filho_de != Pai::Nenhum) {
    data::TDeltaField& chave = delta.FieldByName(t.campo_pai);
    // A nonzero parent key is kept, as when a plan is added to an existing agreement; no parent
    // needs to be part of that save.
    if (EhZero(chave.Value())) chave.SetNewValue(data::Variant(static_cast<int64_t>(ChaveDoPai(t.filho_de, t.tabela))));
  }
  if (t.contador) {
    data::TDeltaField& campo = delta.FieldByName(t.campo);
    if (!t.so_zero || EhZero(campo.Value())) {
      std::string contador = t.contador;
      // The unit comes from the row being inserted: "SADT-" with CD_UNIDADE 3 uses the counter
      // SADT-0000003.
      if (contador.back() == '-') contador = ContadorDaUnidade(contador, delta.FieldByName("CD_UNIDADE").Value());
      campo.SetNewValue(data::Variant(static_cast<int64_t>(dm_.GeraID(contador))));
    }
  }
  // Must follow the numbering above, since it reads the key the row will be stored with. The key
  // is narrowed to int, so it has to fit that range.
  if (t.gera_pai != Pai::Nenhum) GuardaPai(t.gera_pai, p, static_cast<int>(delta.FieldByName(t.campo).Value().AsInt64()));
}

// Keeps the newest key of a parent kind and counts how many were inserted in this save. ChaveDoPai
// relies on the count to tell whether the key is unambiguous.
void TdmOvlu::GuardaPai(Pai pai, data::TSQLProvider& p, int chave) {
  ChavePai& c = pais_[pai];
  c.chave = chave;
  ++c.novos;
  // The key is also left in a Tag, where it can be read after the save; with several new parents
  // the last one remains.
  switch (pai) {
    case Pai::Convenio: cdsConv.Tag = chave; break;
    case Pai::Procedimento: cdsProc.Tag = chave; break;
    case Pai::Internacao: cdsInterna.Tag = chave; break;
    case Pai::Conta: cdsConta.Tag = chave; break;
    // For this kind the Tag belongs to the provider that is saving, not to a client dataset.
    case Pai::Sadt: p.Tag = chave; break;
    case Pai::Nenhum: break;
  }
}

// Answers only when exactly one parent of the kind was inserted. With one new agreement of key 41,
// three plans holding 0 all get 41; with none or two, the exception refuses the child row instead
// of attaching it to a guessed parent.
int TdmOvlu::ChaveDoPai(Pai pai, const std::string& tabela) {
  const ChavePai& c = pais_[pai];
  if (c.novos == 0)
    throw data::EDatabaseError("Não foi possível gravar " + tabela + ": o registro principal não foi gravado junto!");
  if (c.novos > 1)
    throw data::EDatabaseError("Não foi possível gravar " + tabela +
                               ": há mais de um registro principal novo nesta gravação!");
  return c.chave;
}

// Call this before each save. Without it a second save with one new parent would raise the count
// to 2, and ChaveDoPai would refuse its children. Earlier failures of follow-up actions are
// dropped too.
void TdmOvlu::IniciaGravacao() {
  pais_.clear();
  falhas_posteriores_.clear();
  // A Tag of 0 afterwards means that the save inserted no parent of that kind.
  for (data::TClientDataSet* cds : {&cdsConv, &cdsProc, &cdsInterna, &cdsConta}) cds->Tag = 0;
  if (data::TSQLProvider* sadt = FindProvider("dspSADT")) sadt->Tag = 0;
}

// One action is held per provider, and a new one replaces the old. The name is upper-cased as in
// the lookup, so case does not matter.
void TdmOvlu::DefineAposAtualizar(std::string_view dsp, AposAtualizar acao) { apos_[UpperAscii(dsp)] = std::move(acao); }

void TdmOvlu::Mostra(const std::string& texto, TipoMensagem tipo) const {
  if (Mensagens) Mensagens(texto, tipo);
}

// Uses the encoding stored at construction, so a later change in the session's settings does not
// reach an existing instance.
std::string TdmOvlu::CalcHASH(const std::string& Mensagem) const { return HashMensagemTiss(Mensagem, codificacao_hash_); }

TdmOvlu& dmOvlu() { return web::Session::Current().Single<TdmOvlu>(); }

// Copies the values into the current session's module, so a later change to chaves takes effect
// there only after another call.
void CopiaChavesInstituicao(const ChavesInstituicao& chaves) {
  TdmOvlu& d = dmOvlu();
  d.vBloquearCompFechada = chaves.vBloquearCompFechada;
  d.vValidarLotacao = chaves.vValidarLotacao;
  d.vVerificarCnsBpi = chaves.vVerificarCnsBpi;
  d.Unidade_Estoque = chaves.Unidade_Estoque;
}

}  // namespace orv
