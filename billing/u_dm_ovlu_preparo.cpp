// The billing datasets prepared as they open: persistent fields, calculated fields, display formats and
// the field-change rules; the defaults of new and edited records and the admission procedures' item counter.
#include "billing/u_change_orvalune.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Cadproced.h"
#include "model/u_classe_cadproced_caduni.h"
#include "model/u_classe_cih.h"
#include "model/u_classe_Coeficientes.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_Pcbo.h"
#include "model/u_classe_pcs.h"
#include "model/u_classe_Pm.h"
#include "model/u_classe_preg.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_producao.h"
#include "model/u_classe_sadt.h"
#include "model/u_classe_Tu_cbo.h"
#include "model/u_classe_tu_check.h"
#include "model/u_classe_tu_forma_organizacao.h"
#include "model/u_classe_tu_grupo_proced.h"
#include "model/u_classe_tu_modalidade.h"
#include "model/u_classe_Tu_serv_class.h"
#include "model/u_classe_Tu_servico.h"
#include "model/u_classe_tu_subgrupo_proced.h"
#include "model/u_classe_tu_tipo_registro.h"
#include "model/u_classe_vs_producao.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "shell/u_change_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"

namespace orv {

namespace {

using data::FieldType;
using data::TClientDataSet;
using data::TField;
using Muda = void (*)(TField&);
using O = TChange_Orvalune;

namespace dm_ovlu_preparo {
// Wraps a class's static Classe() as a plain function returning the common base, so rows of the
// table can hold different classes in one pointer type. The table stores only the function; the
// class object itself is asked for when a dataset is prepared.
template <class T>
const TClasse_Base& Classe() {
  return T::Classe();
}
}  // namespace dm_ovlu_preparo

// A field that no query brings: Prepara creates it on the dataset and the OnCalcFields handlers
// set in PreparaDatasets fill it. A name listed here without such a handler would stay without a
// value.
struct Calculado {
  const char* campo;
  FieldType tipo;
  int tamanho;  // characters of a text, decimals of a decimal
};

// One mask applied to several fields; `moeda` is handed on unchanged to AddDisplayFormat.
struct Formato {
  const char* campos;  // "A;B;C"
  const char* mascara;
  bool moeda;
};

// The change rule of the fields; CID fields first correct the typed code.
struct Ligacao {
  // Several names, separated by semicolons, may share one rule: with "CD_SERVICO;CD_CLASS" a
  // change in either field runs the same handler.
  const char* campos;
  Muda muda;
  bool corrige_cid = false;
};

// One row per dataset. The dataset is named by a pointer to member, not by address, so a single
// constant table serves every TdmOvlu object and each module resolves it against itself.
struct Preparo {
  TClientDataSet TdmOvlu::*cds;
  // Chooses the event that runs Prepara. Rows with calculated fields use BeforeOpen, so those
  // fields exist when the first record is read. Rows without a class create no fields, so they use
  // AfterOpen, when the opened query has brought the fields their masks refer to.
  bool antes_de_abrir;
  const TClasse_Base& (*classe)();  // the fields are created from its definitions; nullptr: none
  bool propriedades = false;        // the class's captions, sizes and masks
  std::vector<Calculado> calculados = {};
  std::vector<Formato> formatos = {};
  std::vector<Ligacao> ligacoes = {};
};

// Two sections, the first for positive and the second for negative amounts, both with grouped
// thousands and two decimals: -1234.5 shows as -1,234.50, with the separators of the locale.
constexpr const char* kMoeda = "#,0.00;-#,0.00";

// The table is built once, on the first call, and then lives unchanged until the program ends.
// PreparaDatasets depends on that: its handlers keep references and a pointer to single rows,
// which would dangle if the vector were rebuilt, resized or returned by value.
const std::vector<Preparo>& Preparos() {
  static const std::vector<Preparo> kPreparos = {
      {.cds = &TdmOvlu::cdsConv,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TConvenios>,
       .formatos = {{"PERC_OPM;VALOR_COE_P;VALOR_COE_H;VALOR_COE_F;VALOR_COE_S;VALOR_COE_UCO", "#,0.00", false}},
       .ligacoes = {{"CD_COE_PROF", O::CD_Coe_Prof_OnChange},
                    {"CD_COE_FILME", O::CD_Coe_Filme_OnChange},
                    {"CD_COE_HOSP", O::CD_Coe_Hosp_OnChange},
                    {"CD_COE_SADT", O::CD_Coe_Sadt_OnChange},
                    {"CD_COE_UCO", O::CD_Coe_UCO_OnChange}}},
      {.cds = &TdmOvlu::cdsCoeficiente,
       .antes_de_abrir = false,
       .classe = dm_ovlu_preparo::Classe<TCoeficientes>,
       .formatos = {{"VALOR_COE", kMoeda, true}}},
      {.cds = &TdmOvlu::cdsCbo, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_cbo>},
      {.cds = &TdmOvlu::cdsProc,
       .antes_de_abrir = false,
       .classe = dm_ovlu_preparo::Classe<TProcedimento>,
       .formatos = {{"VALOR;VALOR_PORTE", kMoeda, true}},
       .ligacoes = {{"CD_TABELA", O::Cd_Tabela_OnChange},
                    {"CD_GRUPO_LANCTO", O::Cd_Grupo_Lancto_OnChange},
                    {"CD_PORTE", O::Cd_Porte_OnChange}}},
      {.cds = &TdmOvlu::cdsProcedim, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TProcedimento>},
      {.cds = &TdmOvlu::cdsProcUnif,
       .antes_de_abrir = false,
       .classe = dm_ovlu_preparo::Classe<TProced_tabunif>,
       .formatos = {{"VLR_SA;VLR_TOTA;VLR_SP;VLR_SH;VLR_SADT;VLR_TOTH", kMoeda, true}}},
      {.cds = &TdmOvlu::cdsUnif,
       .antes_de_abrir = false,
       .classe = dm_ovlu_preparo::Classe<TProced_tabunif>,
       .formatos = {{"VLR_SA;VLR_TOTA;VLR_SP;VLR_SH;VLR_SADT;VLR_TOTH", kMoeda, true}}},
      {.cds = &TdmOvlu::cdsProcAMB,
       .antes_de_abrir = false,
       .classe = nullptr,
       .formatos = {{"CH;NROAUX;PORTEANEST;INCIDENCIA;CUSTOOPER", "#,0", false}, {"FILME", "#,0.00", false}}},
      {.cds = &TdmOvlu::cdsProcCBHPM,
       .antes_de_abrir = false,
       .classe = nullptr,
       .formatos = {{"INCIDENCIA", "#,0", false}, {"FILME", "#,0.00", false}, {"CUSTOOPER", "#,0.####", false}}},
      {.cds = &TdmOvlu::cdsProcSIA,
       .antes_de_abrir = false,
       .classe = nullptr,
       .formatos = {{"VALOR_PAR", kMoeda, true}}},
      {.cds = &TdmOvlu::cdsProcSIH,
       .antes_de_abrir = false,
       .classe = nullptr,
       .formatos = {{"VAL11;VAL12;VAL13", kMoeda, true}}},
      {.cds = &TdmOvlu::cdsCadProced,
       .antes_de_abrir = false,
       .classe = dm_ovlu_preparo::Classe<TCadproced>,
       .formatos = {{"VALOR;VALOR_PAR;VLR_TOTA", kMoeda, true}}},
      {.cds = &TdmOvlu::cdsProcUni,
       .antes_de_abrir = false,
       .classe = dm_ovlu_preparo::Classe<TCadproced_caduni>,
       .formatos = {{"VALOR_UNI", kMoeda, true}}},
      {.cds = &TdmOvlu::cdsPCBO,
       .antes_de_abrir = false,
       .classe = dm_ovlu_preparo::Classe<TPcbo>,
       .ligacoes = {{"CD_CBO", O::CD_CBO_OnChange}}},
      {.cds = &TdmOvlu::cdsPM, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TPm>},
      {.cds = &TdmOvlu::cdsPCS, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TPcs>},
      {.cds = &TdmOvlu::cdsPReg, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TPreg>},
      {.cds = &TdmOvlu::cdsGru, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_grupo_proced>},
      {.cds = &TdmOvlu::cdsSub, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_subgrupo_proced>},
      {.cds = &TdmOvlu::cdsOrg, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_forma_organizacao>},
      {.cds = &TdmOvlu::cdsMod, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_modalidade>},
      {.cds = &TdmOvlu::cdsServ, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_servico>},
      {.cds = &TdmOvlu::cdsClass, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_serv_class>},
      {.cds = &TdmOvlu::cdsReg, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TTu_tipo_registro>},
      {.cds = &TdmOvlu::cdsChk, .antes_de_abrir = true, .classe = dm_ovlu_preparo::Classe<TTu_check>},
      {.cds = &TdmOvlu::cdsInterna,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TInternacao>,
       .calculados = {{"UTI_TOTAL", FieldType::Integer, 0}, {"DIAS_INTERNADO", FieldType::Integer, 0}},
       .ligacoes = {{"CD_AUDITOR", O::Cd_Auditor_OnChange},
                    {"ID_PROCED_REA", O::Id_Proced_Rea_OnChange},
                    {"CD_CID_PRINC", O::Cd_Cid_Princ_OnChange, true},
                    {"CD_CID_SEC", O::Cd_Cid_Sec_OnChange, true},
                    {"CD_CID_ASSOC", O::Cd_Cid_Assoc_OnChange, true},
                    {"CD_CID_MORTE", O::Cd_Cid_Morte_OnChange, true},
                    {"CD_CID_INDICACAO", O::Cd_Cid_Indicacao_OnChange, true},
                    {"CD_MODALIDADE", O::Cd_modalidade_OnChange},
                    {"CD_COBRANCA", O::CD_COBRANCA_OnChange},
                    {"CD_CLINICA", O::CD_CLINICA_OnChange},
                    {"CD_CARATER_INTERNA", O::CD_CARATER_INTERNA_OnChange}}},
      {.cds = &TdmOvlu::cdsCIHInt,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TInternacao>,
       .calculados = {{"DIAS_INTERNADO", FieldType::Integer, 0}},
       .ligacoes = {{"CD_CID_PRINC", O::Cd_Cid_Princ_OnChange, true},
                    {"CD_CID_SEC", O::Cd_Cid_Sec_OnChange, true},
                    {"ID_PROCED_REA", O::Id_Proced_Rea_Cih_OnChange}}},
      // Money sums stay exact: four decimals, as the currency columns hold them.
      {.cds = &TdmOvlu::cdsIntPRea,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TInter_proced_realizado>,
       .calculados = {{"PROFISSIONAL", FieldType::String, 100},
                      {"TOTAL_SH", FieldType::Decimal, 4},
                      {"TOTAL_SP", FieldType::Decimal, 4}},
       .formatos = {{"TOTAL_SH;TOTAL_SP", kMoeda, false}},
       .ligacoes = {{"CD_CBO", O::CD_CBO_OnChange},
                    {"ID_PROCED", O::ID_PROCED_IntPRea_OnChange},
                    {"CD_MEDICO", O::CD_Medico_Inter_Proced_Rea_OnChange}}},
      {.cds = &TdmOvlu::cdsConta,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TContas>,
       .propriedades = true,
       .formatos = {{"TOTAL_PROCEDIMENTO;TOTAL_DIARIA;TOTAL_TAXAS;TOTAL_MATERIAL;TOTAL_MEDICAMENTO;TOTAL_GASES;"
                     "TOTAL_HONORARIO;TOTAL_ALUGUEL;TOTAL_GERAL",
                     "#,0.00", false}},
       .ligacoes = {{"CD_CID1", O::Cd_Cid1_OnChange, true},
                    {"CD_CID2", O::Cd_Cid2_OnChange, true},
                    {"CD_CID3", O::Cd_Cid3_OnChange, true},
                    {"CD_CID4", O::Cd_Cid4_OnChange, true},
                    {"CD_CID_OBITO", O::Cd_Cid_Obito_OnChange, true},
                    {"CD_TISS_MOTIVO_SAIDA", O::Cd_Tiss_Motivo_Saida_OnChange},
                    {"ID_PROCED", O::Id_Proced_Conta_OnChange},
                    {"CD_CONVENIO", O::Cd_Convenio_OnChange}}},
      {.cds = &TdmOvlu::cdsCIH, .antes_de_abrir = false, .classe = dm_ovlu_preparo::Classe<TCih>},
      {.cds = &TdmOvlu::cdsPos,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TFichaatendimento>,
       .propriedades = true,
       .ligacoes = {{"CD_MEDICO", O::CD_MEDICO_OnChange}, {"CD_ESPEC", O::CD_ESPEC_OnChange}}},
      {.cds = &TdmOvlu::cdsProd,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TProducao>,
       .ligacoes = {{"CD_MEDICO", O::CD_MEDICO_OnChange},
                    {"CD_ESPEC", O::CD_ESPEC_OnChange},
                    {"CD_PROCED", O::Cd_Proced_OnChange},
                    {"CD_CID", O::CD_CID_OnChange, true},
                    {"CD_SERVICO;CD_CLASS", O::CD_SERV_CLASS_OnChange}}},
      {.cds = &TdmOvlu::cdsSADT,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TSadt>,
       .ligacoes = {{"CD_MEDICO", O::CD_MEDICO_OnChange},
                    {"CD_ESPEC", O::CD_ESPEC_OnChange},
                    {"CD_CARATER_ATEND", O::CD_CARATER_ATEND_OnChange}}},
      {.cds = &TdmOvlu::cdsVisa,
       .antes_de_abrir = true,
       .classe = dm_ovlu_preparo::Classe<TVs_producao>,
       .ligacoes = {{"CD_AGENTE", O::CD_AGENTE_OnChange}, {"CD_PROCEDIMENTO", O::CD_PROCEDIMENTO_OnChange}}},
  };
  return kPreparos;
}

// Calls `f` once for each name of a semicolon list. Empty pieces are skipped, so a trailing or
// doubled separator does no harm.
template <class F>
void CadaCampo(const char* campos, F&& f) {
  for (const std::string& nome : SeparaLista(campos, ';'))
    if (!nome.empty()) f(nome);
}

// Prepares `cds` as its row of the table says. Handlers are assigned, never added, and existing fields
// are left as they are: opening again changes nothing.
void Prepara(const Preparo& p, TClientDataSet& cds) {
  // Here the class pointer acts as a switch for creating the fields; the class itself is called
  // only for its captions and masks. A row with `propriedades` but no class therefore gets
  // neither.
  if (p.classe) {
    TClasse_Base::AddFields(cds);
    if (p.propriedades) p.classe().SetFieldsProperties(cds);
  }
  // Comes after AddFields, so a field that already has the name is kept. On a second opening the
  // calculated field is found and not created twice.
  for (const Calculado& c : p.calculados) {
    if (cds.FindField(c.campo)) continue;
    TClasse_Base::AddFieldsCalculated(cds, c.campo, c.tipo, c.tamanho);
  }
  // Masks come after both kinds of fields have been created, since they may name a calculated one,
  // as TOTAL_SH and TOTAL_SP of cdsIntPRea do.
  for (const Formato& f : p.formatos)
    CadaCampo(f.campos, [&](const std::string& nome) { TClasse_Base::AddDisplayFormat(cds, nome, f.mascara, f.moeda); });
  for (const Ligacao& l : p.ligacoes)
    CadaCampo(l.campos, [&](const std::string& nome) {
      // A field the dataset lacks is passed over, so a rule may be listed even when the query in
      // use does not bring its field.
      TField* campo = cds.FindField(nome);
      if (!campo) return;
      // OnSetText is touched only for CID fields; on the others a handler set elsewhere stays in
      // place. OnChange, by contrast, is replaced for each listed field.
      if (l.corrige_cid) campo->OnSetText = TChange_principal::CorrigeCID;
      campo->OnChange = l.muda;
    });
}

// Adds the named fields as exact decimals. A missing or null field counts as zero, so a row with
// no amounts gives 0.0000 and not null.
Decimal Soma(const TClientDataSet& d, std::initializer_list<const char*> campos) {
  Decimal total = Decimal::FromUnscaled(0, 4);
  for (const char* nome : campos) {
    TField* f = d.FindField(nome);
    if (f && !f->IsNull()) total += f->AsDecimal();
  }
  // Brings the sum back to four decimals, the scale the TOTAL_SH and TOTAL_SP fields are created
  // with, whatever scale the additions left.
  return total.Rescale(4);
}

// Days from admission to discharge; 0 without both dates. `minimo_um`: a discharge on the admission day
// counts one day.
int DiasInternado(const TClientDataSet& d, bool minimo_um) {
  // FindField is used because a query may leave out either date; a missing field is treated like
  // an empty date.
  TField* entrada = d.FindField("DT_INTERNA");
  TField* saida = d.FindField("DT_SAIDA");
  if (!entrada || !saida || entrada->IsNull() || saida->IsNull()) return 0;
  // Whole calendar days, with the admission day not counted: admitted on the 10th and discharged
  // on the 13th gives 3. A discharge dated before the admission gives a negative number, which is
  // returned as it is.
  const int dias = saida->AsDate().Days() - entrada->AsDate().Days();
  return minimo_um && dias == 0 ? 1 : dias;
}

// Overwrites the field whatever it holds, and does nothing when the dataset lacks it. The defaults
// and calculated values below can thus be written without knowing which columns the query brought.
void Define(TClientDataSet& d, const char* campo, const data::Variant& valor) {
  if (TField* f = d.FindField(campo)) f->SetValue(valor);
}

// Fills only a null. An empty text or an answer already given is left alone, which makes it fit
// for records being edited.
void SeNulo(TClientDataSet& d, const char* campo, const char* valor) {
  TField* f = d.FindField(campo);
  if (f && f->IsNull()) f->SetAsString(valor);
}

}  // namespace

// Only installs handlers; nothing is opened here. Each event holds one handler and a later
// assignment replaces the earlier one, so a dataset's table row and the assignments below must not
// use the same event. cdsIntPRea shows it: it is prepared in BeforeOpen because its AfterOpen is
// taken by the item counter, and changing its flag in the table would lose its preparation.
void TdmOvlu::PreparaDatasets() {
  for (const Preparo& p : Preparos()) {
    TClientDataSet& cds = this->*p.cds;
    TClientDataSet::Event& evento = p.antes_de_abrir ? cds.BeforeOpen : cds.AfterOpen;
    // Captures the table row by reference, which is valid because the table is static. The dataset
    // is taken from the event's argument.
    evento = [&p](TClientDataSet& d) { Prepara(p, d); };
  }
  // Looks up the row of cdsConta once, to reuse it below. The handler follows this pointer without
  // testing it, so the table must keep a row for cdsConta.
  const Preparo* conta = nullptr;
  for (const Preparo& p : Preparos())
    if (p.cds == &TdmOvlu::cdsConta) conta = &p;
  // The copied launches belong to the account of cdsConta, which gets its fields and rules again.
  cdsContaAux.AfterOpen = [this, conta](TClientDataSet&) { Prepara(*conta, cdsConta); };

  // Starts the item counter kept in the dataset's Tag, which OnNewRecord raises for each new line.
  // With items 1, 5 and 2 the Tag becomes 5 and the next line gets 6, so gaps are not reused; with
  // no rows the Tag is 0 and the first line gets 1.
  cdsIntPRea.AfterOpen = [](TClientDataSet& d) {
    // The largest item number: the rows need not be in item order.
    int maior = 0;
    // Keeps bound controls from following the cursor through each row. The loop ends past the last
    // row, so the cursor goes back to the first before the controls are enabled again.
    d.DisableControls();
    for (d.First(); !d.Eof(); d.Next()) maior = std::max(maior, data::FieldInteger(d, "ID_ITEM"));
    d.First();
    d.EnableControls();
    d.Tag = maior;
  };
  cdsIntPRea.BeforeDelete = [this](TClientDataSet& d) {
    // The Tag that counts items also carries the no-question mark. A caller that sets it must
    // restore the counter afterwards, or the next new line would be numbered 100000 (99999 + 1).
    if (d.Tag == kExcluiSemPerguntar) return;
    // An answer other than 6 (Yes) aborts the deletion before it happens, so the row stays.
    if (Pergunta("Confirma exclusão do Lançamento?") != 6) data::Abort();
  };

  // A stay that starts and ends on the same day counts as one day here. For the same dates the
  // handler of cdsCIHInt gives 0, because it calls DiasInternado without the minimum.
  cdsInterna.OnCalcFields = [](TClientDataSet& d) {
    Define(d, "UTI_TOTAL",
           data::Variant(static_cast<int64_t>(data::FieldInteger(d, "MES_INI_UTI") +
                                              data::FieldInteger(d, "MES_ANT_UTI") +
                                              data::FieldInteger(d, "MES_ALTA_UTI"))));
    Define(d, "DIAS_INTERNADO", data::Variant(static_cast<int64_t>(DiasInternado(d, true))));
  };
  cdsCIHInt.OnCalcFields = [](TClientDataSet& d) {
    Define(d, "DIAS_INTERNADO", data::Variant(static_cast<int64_t>(DiasInternado(d, false))));
  };
  cdsIntPRea.OnCalcFields = [](TClientDataSet& d) {
    // The text joins code and name, as in "12 - NAME". Without a doctor's code PROFISSIONAL is not
    // written at all; with a code but no MEDICO field it ends after the dash.
    TField* medico = d.FindField("CD_MEDICO");
    TField* nome = d.FindField("MEDICO");
    if (medico && !medico->AsString().empty())
      Define(d, "PROFISSIONAL", data::Variant(medico->AsString() + " - " + (nome ? nome->AsString() : "")));
    Define(d, "TOTAL_SH", data::Variant(Soma(d, {"VAL_SH_DIRETO_PROPRIO", "VAL_SH_DIRETO_TERCEIRO"})));
    // The professional total adds the direct and the apportioned amounts, while TOTAL_SH has only
    // the two direct ones. A new SP amount column would have to be added here and to the zero
    // defaults in OnNewRecord.
    Define(d, "TOTAL_SP", data::Variant(Soma(d, {"VAL_SP_DIRETO_PROPRIO", "VAL_SP_DIRETO_TERCEIRO",
                                                 "VAL_SP_RATEADO_PROPRIO", "VAL_SP_RATEADO_TERCEIRO"})));
  };

  // Defaults of new records; a zero key is the mark the providers replace with a generated one.
  cdsConv.OnNewRecord = [](TClientDataSet& d) {
    // These four requirements start switched off, while the account's guide below starts switched
    // on.
    for (const char* f : {"FLG_EXIGE_PLANO_PAC", "FLG_EXIGE_CARTEIRA_PAC", "FLG_EXIGE_VALIDADE_PAC",
                          "FLG_EXIGE_ADM_PAC"})
      Define(d, f, data::Variant("F"));
    Define(d, "FLG_EXIGE_GUIA_CONTA", data::Variant("S"));
  };
  // Records saved with these switches null get "F" when they are edited, so they are not stored
  // null again. Answers already given are kept.
  cdsConv.AfterEdit = [](TClientDataSet& d) {
    for (const char* f : {"FLG_EXIGE_PLANO_PAC", "FLG_EXIGE_CARTEIRA_PAC", "FLG_EXIGE_VALIDADE_PAC",
                          "FLG_EXIGE_ADM_PAC"})
      SeNulo(d, f, "F");
  };
  cdsProc.OnNewRecord = [](TClientDataSet& d) {
    Define(d, "ID_PROCED", data::Variant(int64_t{0}));
    Define(d, "ATIVO", data::Variant("S"));
  };
  // Builds an OnNewRecord handler that copies the key field from the parent's current row, under
  // the same name on both sides. The parent is held by reference and read only when a record is
  // created, so the key is that of the row selected then. A parent not yet saved passes on its key
  // 0, which the save replaces in the children as well.
  auto procedimento_do = [](TClientDataSet& origem, const char* campo) {
    return [&origem, campo](TClientDataSet& d) {
      // With the parent closed there is no key to copy, and the field stays unset.
      if (origem.Active()) Define(d, campo, origem.FieldByName(campo).Value());
    };
  };
  for (TClientDataSet* d : {&cdsProcAMB, &cdsProcCBHPM, &cdsProcSIA, &cdsProcSIH, &cdsProcUnif})
    d->OnNewRecord = procedimento_do(cdsProc, "ID_PROCED");
  // The same kind of rows as cdsProcUnif, but under cdsProcedim: the two pairs can stand on
  // different procedures at the same time.
  cdsUnif.OnNewRecord = procedimento_do(cdsProcedim, "ID_PROCED");
  // These children are tied to the procedure by its code, CD_PROCED, and not by the generated
  // ID_PROCED.
  cdsPCBO.OnNewRecord = procedimento_do(cdsCadProced, "CD_PROCED");
  cdsPM.OnNewRecord = procedimento_do(cdsCadProced, "CD_PROCED");
  cdsInterna.OnNewRecord = [](TClientDataSet& d) {
    Define(d, "ID_INTERNACAO", data::Variant(int64_t{0}));
    Define(d, "FLG_MUDANCA_PROC", data::Variant("N"));
  };
  // Gives an edited admission the same "N" a new one starts with, but only where the flag is null.
  cdsInterna.AfterEdit = [](TClientDataSet& d) { SeNulo(d, "FLG_MUDANCA_PROC", "N"); };
  cdsIntPRea.OnNewRecord = [this](TClientDataSet& d) {
    // The counter is raised before it is used, and nothing here lowers it again when the new line
    // is cancelled, so that number is skipped and not given twice.
    d.Tag = d.Tag + 1;
    Define(d, "ID_ITEM", data::Variant(static_cast<int64_t>(d.Tag)));
    // The admission may still have key 0 when its lines are entered; the line then takes the 0 too
    // and gets the real key within the save.
    if (cdsInterna.Active()) Define(d, "ID_INTERNACAO", cdsInterna.FieldByName("ID_INTERNACAO").Value());
    Define(d, "QTD_ATO", data::Variant(int64_t{1}));
    // The six amounts start at zero instead of null, so a new line is stored with definite values.
    for (const char* f : {"VAL_SH_DIRETO_PROPRIO", "VAL_SH_DIRETO_TERCEIRO", "VAL_SP_DIRETO_PROPRIO",
                          "VAL_SP_DIRETO_TERCEIRO", "VAL_SP_RATEADO_PROPRIO", "VAL_SP_RATEADO_TERCEIRO"})
      Define(d, f, data::Variant(int64_t{0}));
  };
  cdsConta.OnNewRecord = [](TClientDataSet& d) { Define(d, "CD_CONTA", data::Variant(int64_t{0})); };
  // A copied launch takes the key of the account current in cdsConta. Its item number continues
  // from whatever Tag holds: unlike cdsIntPRea, opening this set does not work out the largest
  // number, so the code that fills it has to set the Tag.
  cdsContaAux.OnNewRecord = [this](TClientDataSet& d) {
    if (cdsConta.Active()) Define(d, "CD_CONTA", cdsConta.FieldByName("CD_CONTA").Value());
    d.Tag = d.Tag + 1;
    Define(d, "CD_ITEM", data::Variant(static_cast<int64_t>(d.Tag)));
  };
  cdsCIH.OnNewRecord = [](TClientDataSet& d) { Define(d, "CD_CIH", data::Variant(int64_t{0})); };
  cdsProd.OnNewRecord = [this](TClientDataSet& d) {
    // The line belongs to the unit of the session's main data module; without an open unit the
    // field is left unset.
    if (dm_.cdsUA.Active()) Define(d, "CD_UNIDADE", dm_.cdsUA.FieldByName("CD_UNIDADE").Value());
    Define(d, "NPRODUCAO", data::Variant(int64_t{0}));
    // One is also the smallest quantity cdsProdBeforePost accepts, so the untouched default can be
    // posted.
    Define(d, "QTD", data::Variant(int64_t{1}));
    Define(d, "IDADE", data::Variant(int64_t{0}));
    Define(d, "SEXO", data::Variant("A"));
    Define(d, "CD_CARATER_ATEND", data::Variant("01"));
  };
}

int TdmOvlu::Pergunta(const std::string& texto) const {
  // The fallback is needed because calling an empty std::function throws. Both ways must return
  // the same codes, since callers compare the result with 6.
  return Perguntas ? Perguntas(texto) : MostraPergunta(texto, 3, 3, false);
}

}  // namespace orv
