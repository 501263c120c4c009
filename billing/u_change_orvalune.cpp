/*
 * Reacts to changes of code fields in billing datasets: it looks the code up, fills the companion
 * fields and refuses values that break a billing rule. Most handlers only name a row of one lookup
 * table and run it; others add a check after the lookup, and a few do their own query. Queries
 * made here go through the shared reader and auxiliary dataset of dm(), so results are copied out
 * and the reader closed before any field is written. A refused value is normally cleared, and
 * since clearing runs the field's handler again, the handlers must cope with an empty Sender.
 */
#include "billing/u_change_orvalune.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_Tu_serv_class.h"
#include "model/u_classe_vs_tbproc.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/data/field_values.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {

// Condition that limits the codes by prefix: 225125 passes through the first pattern, 411010
// through none.
const char* const kCboFamilias =
    "(CD_CBO LIKE '22%') OR (CD_CBO LIKE '322%') OR (CD_CBO LIKE '3522%')OR (CD_CBO LIKE '515%')";

// The field of that name has text.
bool TemTexto(const data::TClientDataSet& ds, const char* nome) {
  const data::TField* f = ds.FindField(nome);
  return f && !data::FieldEmpty(*f);
}

// Picks the row by the member's name and runs its lookup on Sender. The name must be spelled
// exactly as in the table.
void Busca(const char* membro, data::TField& Sender) {
  ExecutaBusca(RegraDe(TChange_Orvalune::Buscas(), membro), Sender);
}

// Names the dataset lacks are skipped, so one list serves datasets with different fields.
void Limpa(data::TClientDataSet& ds, std::initializer_list<const char*> nomes) {
  for (const char* nome : nomes)
    if (data::TField* f = ds.FindField(nome)) f->Clear();
}

// Writes `valores` into the fields of `nomes` that `ds` has, by position.
void Copia(data::TClientDataSet& ds, std::initializer_list<const char*> nomes, const std::vector<data::Variant>& valores) {
  size_t i = 0;
  for (const char* nome : nomes) {
    if (data::TField* f = ds.FindField(nome)) f->SetValue(valores[i]);
    // Advances even when the field is missing, to keep names and values paired: without DE_PROCED
    // in the dataset, CD_TABELA still gets the third value. `valores` must be at least as long as
    // `nomes`.
    ++i;
  }
}

}  // namespace

// One row per lookup: member name and pointer, table, key column, key type, columns read, fields
// that receive them, a flag and the message for an unknown code. Columns and receiving fields pair
// up by position, so a column is repeated to fill several fields: in CD_MEDICO_OnChange, CPF
// appears twice, for CPF_MEDICO and for MEDICO_CPF. A change to one list needs the same change in
// the other. Id_Proced_Conta, CD_SERV_CLASS and CD_PROCEDIMENTO have no row because they do their
// own query.
const std::vector<RegraBusca>& TChange_Orvalune::Buscas() {
  using C = TChange_Orvalune;
  // clang-format off
  static const std::vector<RegraBusca> buscas = {
      {"Cd_Porte_OnChange", &C::Cd_Porte_OnChange, "PORTE", "CD_PORTE", "S", "VALOR_PORTE", "VALOR_PORTE", true,
       "Porte não encontrado!"},
      {"Cd_Grupo_Lancto_OnChange", &C::Cd_Grupo_Lancto_OnChange, "GRUPO_LANCTO", "CD_GRUPO_LANCTO", "S",
       "DE_GRUPO_LANCTO", "DE_GRUPO_LANCTO", true, "Grupo não encontrado!"},
      {"Cd_Tabela_OnChange", &C::Cd_Tabela_OnChange, "TABELAS", "CD_TABELA", "S", "DE_TABELA", "DE_TABELA", true,
       "Tabela não encontrada!"},
      // The receiving slot holds a condition, which names no field: nothing is copied.
      {"CD_CBO_OnChange", &C::CD_CBO_OnChange, "TU_CBO", "CD_CBO", "S", "DE_CBO", kCboFamilias, false,
       "CBO não encontrado!"},
      {"CD_Coe_Prof_OnChange", &C::CD_Coe_Prof_OnChange, "COEFICIENTES", "CD_COE", "S", "DE_COE, VALOR_COE",
       "DE_COE_P, VALOR_COE_P", true, "Coeficiente não encontrado!"},
      {"CD_Coe_Filme_OnChange", &C::CD_Coe_Filme_OnChange, "COEFICIENTES", "CD_COE", "S",
       "DE_COE, VALOR_COE, VALOR_COE", "DE_COE_F, VALOR_COE_F, VALOR_COE", true, "Coeficiente não encontrado!"},
      {"CD_Coe_Hosp_OnChange", &C::CD_Coe_Hosp_OnChange, "COEFICIENTES", "CD_COE", "S", "DE_COE, VALOR_COE",
       "DE_COE_H, VALOR_COE_H", true, "Coeficiente não encontrado!"},
      {"CD_Coe_Sadt_OnChange", &C::CD_Coe_Sadt_OnChange, "COEFICIENTES", "CD_COE", "S", "DE_COE, VALOR_COE",
       "DE_COE_S, VALOR_COE_S", true, "Coeficiente não encontrado!"},
      {"CD_Coe_UCO_OnChange", &C::CD_Coe_UCO_OnChange, "COEFICIENTES", "CD_COE", "S", "DE_COE, VALOR_COE",
       "DE_COE_UCO, VALOR_COE_UCO", true, "Coeficiente não encontrado!"},
      {"Cd_Auditor_OnChange", &C::Cd_Auditor_OnChange, "CADMEDICO", "CD_MEDICO", "S", "NOME, TIPCODIGO, CPF, CNS",
       "MEDICO_AUDITOR, MEDICO_AUDITOR_TIPCODIGO, MEDICO_AUDITOR_CPF, MEDICO_AUDITOR_CNS", true,
       "Profissional não encontrado!"},
      {"Cd_Cid_Assoc_OnChange", &C::Cd_Cid_Assoc_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID_ASSOC", true,
       "CID 10 não encontrado!"},
      {"Cd_Cid_Morte_OnChange", &C::Cd_Cid_Morte_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID_MORTE", true,
       "CID 10 não encontrado!"},
      {"Cd_Cid_Indicacao_OnChange", &C::Cd_Cid_Indicacao_OnChange, "CID", "CD_CID", "S", "DESCRICAO",
       "CID_INDICACAO", true, "CID 10 não encontrado!"},
      {"Cd_modalidade_OnChange", &C::Cd_modalidade_OnChange, "MODALIDADE_INTERNA", "CD_MODALIDADE", "S",
       "DE_MODALIDADE", "DE_MODALIDADE", true, "Modalidade não encontrada!"},
      {"CD_COBRANCA_OnChange", &C::CD_COBRANCA_OnChange, "MOTIVO_COBRANCA", "CD_MOTIVO_COB", "S", "DE_MOTIVO_COB",
       "DE_MOTIVO_COB", true, "Tipo de alta não encontrado!"},
      {"CD_CLINICA_OnChange", &C::CD_CLINICA_OnChange, "CLINICA", "CD_CLINICA", "S", "DE_CLINICA", "DE_CLINICA",
       true, "Clínica Médica não encontrada!"},
      {"CD_CARATER_INTERNA_OnChange", &C::CD_CARATER_INTERNA_OnChange, "CARATER_INTERNA", "CD_CARATER_INTERNA", "S",
       "DE_CARATER_INTERNA", "DE_CARATER_INTERNA", true, "Caráter Internação não encontrado!"},
      {"CD_Medico_Inter_Proced_Rea_OnChange", &C::CD_Medico_Inter_Proced_Rea_OnChange, "CADMEDICO", "CD_MEDICO", "S",
       "NOME, CPF", "MEDICO, MEDICO_CPF", false, "Profissional/Prestador não encontrado!"},
      {"Cd_Unidade_OnChange", &C::Cd_Unidade_OnChange, "CADUNI", "CD_UNIDADE", "S", "NOMEFANTASIA, CNES",
       "NOMEFANTASIA, CNES", true, "Código da Unidade Inválido!"},
      {"Cd_Cid1_OnChange", &C::Cd_Cid1_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID1", true,
       "CID 10 não encontrado!"},
      {"Cd_Cid2_OnChange", &C::Cd_Cid2_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID2", true,
       "CID 10 não encontrado!"},
      {"Cd_Cid3_OnChange", &C::Cd_Cid3_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID3", true,
       "CID 10 não encontrado!"},
      {"Cd_Cid4_OnChange", &C::Cd_Cid4_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID4", true,
       "CID 10 não encontrado!"},
      {"Cd_Cid_Obito_OnChange", &C::Cd_Cid_Obito_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID_OBITO", true,
       "CID 10 não encontrado!"},
      {"Cd_Tiss_Motivo_Saida_OnChange", &C::Cd_Tiss_Motivo_Saida_OnChange, "TISS_MOTIVO_SAIDA",
       "CD_TISS_MOTIVO_SAIDA", "S", "DE_TISS_MOTIVO_SAIDA", "DE_TISS_MOTIVO_SAIDA", true,
       "Código do Motivo de Saída Inválido!"},
      {"Cd_Convenio_OnChange", &C::Cd_Convenio_OnChange, "CONVENIOS", "CD_CONVENIO", "S", "NOME, PERC_ACRES_DESC",
       "CONVENIO, PERC_ACRES_DESC", true, "Código do Convênio não encontrado!"},
      {"CD_MEDICO_OnChange", &C::CD_MEDICO_OnChange, "CADMEDICO", "CD_MEDICO", "S",
       "NOME, CPF, CPF, CNS, CNS, FLG_GENERICO", "MEDICO, CPF_MEDICO, MEDICO_CPF, CNS, CNS_MEDICO, FLG_GENERICO",
       false, "Profissional/Prestador não encontrado!"},
      {"CD_ESPEC_OnChange", &C::CD_ESPEC_OnChange, "ESPECIALIDADES", "CD_ESPEC", "S", "ESPECIFICACAO, CD_CBO",
       "ESPECIFICACAO, CD_CBO", true, "Código da Especialidade não encontrado!"},
      {"CD_CID_OnChange", &C::CD_CID_OnChange, "CID", "CD_CID", "S", "DESCRICAO, DESCRICAO, DESCRICAO",
       "DESCRICAO, APAC_DE_CID_PRINC, DESC_CID1", false, "Código do CID não encontrado!"},
      {"Cd_Proced_OnChange", &C::Cd_Proced_OnChange, "CADPROCED", "CD_PROCED", "S", "NOME, NOME, NOME, VALOR",
       "NOME, PROCEDIMENTO, PROCED, VALOR", false, "Código de Procedimento Inválido!"},
      {"CD_CARATER_ATEND_OnChange", &C::CD_CARATER_ATEND_OnChange, "TU_CARATER_ATENDIMENTO", "CD_CARATER_ATEND", "S",
       "DE_CARATER_ATEND, DE_CARATER_ATEND", "DE_CARATER_ATEND, APAC_DE_CARATER_ATEND", true,
       "Código do caráter não encontrado!"},
      {"CD_AGENTE_OnChange", &C::CD_AGENTE_OnChange, "AGENTES", "CD_AGENTE", "S", "NOME", "AGENTE", true,
       "Código do agente não encontrado!"},

      {"Id_Proced_Rea_OnChange", &C::Id_Proced_Rea_OnChange, "PROCEDIMENTO", "ID_PROCED", "I",
       "CD_PROCED, DE_PROCED, CD_TABELA", "CD_PROCED_REA, DE_PROCED_REA, CD_TABELA_REA", true,
       "Procedimento não encontrado!"},
      {"ID_PROCED_IntPRea_OnChange", &C::ID_PROCED_IntPRea_OnChange, "PROCEDIMENTO", "ID_PROCED", "I",
       "CD_PROCED, DE_PROCED, CD_TABELA", "CD_PROCED, DE_PROCED, CD_TABELA", true, "Procedimento não encontrado!"},
      {"Id_Proced_Rea_Cih_OnChange", &C::Id_Proced_Rea_Cih_OnChange, "PROCEDIMENTO", "ID_PROCED", "I",
       "CD_PROCED, DE_PROCED, CD_TABELA", "CD_PROCED_REA, DE_PROCED_REA, CD_TABELA_REA", true,
       "Procedimento não encontrado!"},
      {"Cd_Cid_Princ_OnChange", &C::Cd_Cid_Princ_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID_PRINC", true,
       "CID 10 não encontrado!"},
      {"Cd_Cid_Sec_OnChange", &C::Cd_Cid_Sec_OnChange, "CID", "CD_CID", "S", "DESCRICAO", "CID_SECUND", true,
       "CID 10 não encontrado!"},
      {"CD_PROCED_RAAS_OnChange", &C::CD_PROCED_RAAS_OnChange, "CADPROCED", "CD_PROCED", "S",
       "NOME, NOME, NOME, NOME, VLR_TOTA, VALOR", "NOME, PROCEDIMENTO, PROCED, DE_PROCED, VALOR, VALOR", false,
       "Código do procedimento não encontrado!"},
  };
  // clang-format on
  return buscas;
}

// Defines a handler that does nothing but its lookup. The macro turns the member's name into the
// string that finds the row, so a member listed below needs a row of the same name in Buscas().
// Handlers with a further step are written out after the list.
#define ORV_BUSCA(membro) \
  void TChange_Orvalune::membro(data::TField& Sender) { Busca(#membro, Sender); }

ORV_BUSCA(Cd_Porte_OnChange)
ORV_BUSCA(Cd_Grupo_Lancto_OnChange)
ORV_BUSCA(Cd_Tabela_OnChange)
ORV_BUSCA(CD_CBO_OnChange)
ORV_BUSCA(CD_Coe_Prof_OnChange)
ORV_BUSCA(CD_Coe_Filme_OnChange)
ORV_BUSCA(CD_Coe_Hosp_OnChange)
ORV_BUSCA(CD_Coe_Sadt_OnChange)
ORV_BUSCA(CD_Coe_UCO_OnChange)
ORV_BUSCA(Cd_Auditor_OnChange)
ORV_BUSCA(Cd_Cid_Assoc_OnChange)
ORV_BUSCA(Cd_Cid_Morte_OnChange)
ORV_BUSCA(Cd_Cid_Indicacao_OnChange)
ORV_BUSCA(Cd_modalidade_OnChange)
ORV_BUSCA(CD_COBRANCA_OnChange)
ORV_BUSCA(CD_CLINICA_OnChange)
ORV_BUSCA(CD_CARATER_INTERNA_OnChange)
ORV_BUSCA(CD_Medico_Inter_Proced_Rea_OnChange)
ORV_BUSCA(Cd_Unidade_OnChange)
ORV_BUSCA(Cd_Cid1_OnChange)
ORV_BUSCA(Cd_Cid2_OnChange)
ORV_BUSCA(Cd_Cid3_OnChange)
ORV_BUSCA(Cd_Cid4_OnChange)
ORV_BUSCA(Cd_Cid_Obito_OnChange)
ORV_BUSCA(Cd_Tiss_Motivo_Saida_OnChange)
ORV_BUSCA(Cd_Convenio_OnChange)
ORV_BUSCA(CD_MEDICO_OnChange)
ORV_BUSCA(CD_ESPEC_OnChange)
ORV_BUSCA(CD_CID_OnChange)
ORV_BUSCA(Cd_Proced_OnChange)
ORV_BUSCA(CD_CARATER_ATEND_OnChange)
ORV_BUSCA(CD_AGENTE_OnChange)

#undef ORV_BUSCA

bool TChange_Orvalune::TabelaDoConvenio(const std::string& Tabela) {
  data::TClientDataSet& interna = dmOvlu().cdsInterna;
  // A closed admission dataset, or one without the insurer field, gives no insurer to check
  // against, so the procedure is accepted without a question.
  if (!interna.Active()) return true;
  data::TField* convenio = interna.FindField("CD_CONVENIO");
  if (!convenio) return true;
  return TabelaDoConvenio(Tabela, convenio->Value());
}

bool TChange_Orvalune::TabelaDoConvenio(const std::string& Tabela, const data::Variant& Convenio) {
  // An admission whose insurer is still blank accepts any table, and nothing is queried.
  if (Convenio.IsNull()) return true;
  Tdm& d = dm();
  d.cdsGet_Data.CommandText = TConvenios::Classe().Get_SQL(kSGBD, 2);
  d.cdsGet_Data.Params = {{"CD_CONVENIO", data::Variant(Convenio.AsInt64())}};
  // The row is copied into cdsAux so the reader can be closed at once. Whatever cdsAux held before
  // is replaced, so a caller must be done with it before calling here.
  d.OpenSetDataTo(d.cdsGet_Data, d.cdsAux);
  Tdm::FechaLeitor(d.cdsGet_Data);
  // Stays false when the insurer has no row, which leads to the question as a foreign table does.
  // Otherwise one equal column is enough: a table found in CD_TAB_MED ends the comparing, and the
  // remaining columns are not read.
  bool pertence = false;
  if (!d.cdsAux.IsEmpty())
    for (const char* coluna : {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT", "CD_TAB_GAS", "CD_TAB_MED", "CD_TAB_MAT",
                               "CD_TAB_TAXA", "CD_TAB_DIA", "CD_TAB_ALUG", "ABRV_CONVENIO"})
      if (!pertence && d.cdsAux.FieldByName(coluna).AsString() == Tabela) pertence = true;
  d.cdsAux.Close();
  if (pertence) return true;
  // Asked only after both datasets are closed. The answer 6 is the user's Yes and lets the
  // procedure stand; any other answer refuses it.
  return MostraPergunta("Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?", 3, 3,
                        false) == 6;
}

void TChange_Orvalune::Id_Proced_Rea_OnChange(data::TField& Sender) {
  // The lookup must come first, because it fills CD_TABELA_REA, which the insurer check below
  // reads.
  Busca("Id_Proced_Rea_OnChange", Sender);
  // Covers a field emptied by the user and the nested run started by the Clear below, which ends
  // here without asking again.
  if (data::FieldEmpty(Sender)) return;
  // The cleared field's lookup clears the receiving fields.
  if (!TabelaDoConvenio(Sender.DataSet().FieldByName("CD_TABELA_REA").AsString())) Sender.Clear();
}

void TChange_Orvalune::ID_PROCED_IntPRea_OnChange(data::TField& Sender) {
  Busca("ID_PROCED_IntPRea_OnChange", Sender);
  if (data::FieldEmpty(Sender)) return;
  // Same check as for the performed procedure, but this lookup writes the table to CD_TABELA,
  // without the suffix.
  if (!TabelaDoConvenio(Sender.DataSet().FieldByName("CD_TABELA").AsString())) Sender.Clear();
}

void TChange_Orvalune::Id_Proced_Conta_OnChange(data::TField& Sender) {
  data::TClientDataSet& ds = Sender.DataSet();
  // An empty key takes its three companion fields with it. The nested run caused by Sender.Clear()
  // further down also ends here.
  if (data::FieldEmpty(Sender)) {
    Limpa(ds, {"CD_PROCED", "DE_PROCED", "CD_TABELA"});
    return;
  }
  Tdm& d = dm();
  d.cdsGet_Data.CommandText = TProcedimento::Classe().Get_SQL(kSGBD, 5);
  d.cdsGet_Data.Params = {{"ID_PROCED", data::Variant(Sender.AsLargeInt())}};
  d.OpenSetDataTo(d.cdsGet_Data, d.cdsAux);
  Tdm::FechaLeitor(d.cdsGet_Data);
  if (d.cdsAux.IsEmpty()) {
    // Closed before any field is cleared, because clearing runs handlers that may use cdsAux
    // themselves.
    d.cdsAux.Close();
    Sender.Clear();
    Limpa(ds, {"CD_PROCED", "DE_PROCED", "CD_TABELA"});
    MostraMensagem("Procedimento não encontrado!", 2);
    FocaCampo(Sender);
    return;
  }
  // Read before writing: the written fields' own handlers may use the readers.
  std::vector<data::Variant> valores;
  for (const char* nome : {"CD_PROCED", "DE_PROCED", "CD_TABELA"}) valores.push_back(d.cdsAux.FieldByName(nome).Value());
  d.cdsAux.Close();
  Copia(ds, {"CD_PROCED", "DE_PROCED", "CD_TABELA"}, valores);
  // The account's own insurer: the admission dataset may hold another form's admission.
  data::TField* convenio = ds.FindField("CD_CONVENIO");
  // CD_TABELA is read after the copy, so it is the new procedure's table. A dataset without
  // CD_CONVENIO keeps the procedure unchecked, and an insurer left null passes inside
  // TabelaDoConvenio.
  if (!convenio || TabelaDoConvenio(ds.FieldByName("CD_TABELA").AsString(), convenio->Value())) return;
  // The user has just declined the question, so no further message is shown: the copied fields and
  // the key are emptied and the focus returns to the field.
  Limpa(ds, {"CD_PROCED", "DE_PROCED", "CD_TABELA"});
  Sender.Clear();
  FocaCampo(Sender);
}

void TChange_Orvalune::Id_Proced_Rea_Cih_OnChange(data::TField& Sender) {
  Busca("Id_Proced_Rea_Cih_OnChange", Sender);
  // The table's name must be exactly UNIFICADA. The insurer's tables play no part here, and the
  // user is not offered a way to continue. The empty test comes first so that a cleared field
  // brings no message.
  if (data::FieldEmpty(Sender) || Sender.DataSet().FieldByName("CD_TABELA_REA").AsString() == "UNIFICADA") return;
  MostraMensagem("Procedimento inválido para o CIH! Procedimento deve ser da Tabela Unificada!", 2);
  Sender.Clear();
}

void TChange_Orvalune::Cd_Cid_Princ_OnChange(data::TField& Sender) {
  Busca("Cd_Cid_Princ_OnChange", Sender);
  data::TClientDataSet& ds = Sender.DataSet();
  // The check needs both codes. While CD_PROCED_REA is missing or empty, any CID the lookup
  // accepted stands.
  if (data::FieldEmpty(Sender) || !TemTexto(ds, "CD_PROCED_REA")) return;
  if (dmOvlu().Validar_Cid_Principal(ds.FieldByName("CD_PROCED_REA").AsString(), Sender.AsString())) return;
  MostraMensagem("CID Principal incompatível com o Procedimento Principal!", 2);
  Sender.Clear();
  // Abort comes last, once the user has been told and the field is already empty.
  data::Abort();
}

void TChange_Orvalune::Cd_Cid_Sec_OnChange(data::TField& Sender) {
  data::TClientDataSet& ds = Sender.DataSet();
  // Text made only of blanks becomes null without a lookup, so it brings no message about an
  // unknown CID. The IsNull test keeps the Clear from looping: the nested run sees null, passes
  // this branch and leaves after the lookup.
  if (!Sender.IsNull() && IsBlank(Sender.AsString())) {
    Sender.Clear();
    Limpa(ds, {"CID_SECUND"});
    return;
  }
  Busca("Cd_Cid_Sec_OnChange", Sender);
  // As with the principal CID, there is nothing to compare until the performed procedure is filled
  // in.
  if (data::FieldEmpty(Sender) || !TemTexto(ds, "CD_PROCED_REA")) return;
  if (dmOvlu().Validar_Cid_Secundario(ds.FieldByName("CD_PROCED_REA").AsString(), Sender.AsString())) return;
  MostraMensagem("CID Secundário incompatível com o Procedimento Principal!", 2);
  Sender.Clear();
  data::Abort();
}

void TChange_Orvalune::CD_SERV_CLASS_OnChange(data::TField& Sender) {
  data::TClientDataSet& ds = Sender.DataSet();
  // The description belongs to the pair of codes, so a change to either one arrives here and the
  // query waits until both have text. With only CD_SERVICO filled, DE_CLASS is cleared and nothing
  // is read.
  if (TemTexto(ds, "CD_SERVICO") && TemTexto(ds, "CD_CLASS")) {
    Tdm& d = dm();
    d.AbreLeitor(d.cdsGet_Data, TTu_serv_class::Classe().Get_SQL(kSGBD, 2),
                 {{"CD_SERVICO", data::Variant(ds.FieldByName("CD_SERVICO").AsString())},
                  {"CD_CLASS", data::Variant(ds.FieldByName("CD_CLASS").AsString())}});
    // Result and description are taken before the reader closes, and the field is written only
    // afterwards, as its handlers may need the same reader.
    const bool achou = !d.cdsGet_Data.IsEmpty();
    const data::Variant descricao = achou ? d.cdsGet_Data.FieldByName("DE_CLASS").Value() : data::Variant::Null();
    Tdm::FechaLeitor(d.cdsGet_Data);
    // For an unknown pair this writes null, so no description of an earlier pair remains. The
    // codes stay as typed, and only the message tells the user.
    ds.FieldByName("DE_CLASS").SetValue(descricao);
    if (!achou) MostraMensagem("Código do Serviço/Classificação inválido!", 2);
    return;
  }
  ds.FieldByName("DE_CLASS").Clear();
  // Turns blank text into null. The nested run then finds Sender null and does not clear it again.
  if (!Sender.IsNull() && IsBlank(Sender.AsString())) Sender.Clear();
}

void TChange_Orvalune::CD_PROCED_RAAS_OnChange(data::TField& Sender) {
  Busca("CD_PROCED_RAAS_OnChange", Sender);
  if (data::FieldEmpty(Sender)) return;
  data::TClientDataSet& ds = Sender.DataSet();
  TdmOvlu& ovlu = dmOvlu();
  // Each step below depends on a field the dataset may lack, so the same handler serves lines with
  // and without classification, RAAS flag or CD_GRUPOATEND.
  if (ds.FindField("CD_CLASS")) ovlu.Verifica_Servico_Classificacao(Sender);
  if (data::TField* raas = ds.FindField("FLG_RAAS"))
    raas->SetAsString(ovlu.Validar_Proc_Registro(Sender.AsString(), "AA") ? "S" : "N");
  if (data::TField* grupo = ds.FindField("CD_GRUPOATEND")) grupo->SetAsString("00");
}

void TChange_Orvalune::CD_PROCEDIMENTO_OnChange(data::TField& Sender) {
  // Names that are the same in the query and in the dataset. DE_PROCED stands apart because its
  // value comes from the column PROCED.
  static const char* const kCopiados[] = {"PR_DESCRI", "CD_PROCED", "CD_ESPEC", "ESPECIFICACAO",
                                          "CD_SERVICO", "CD_CLASS",  "DE_CLASS"};
  // The same eight fields, DE_PROCED taking the procedure's name.
  data::TClientDataSet& ds = Sender.DataSet();
  auto limpa = [&] {
    for (const char* nome : kCopiados)
      if (data::TField* f = ds.FindField(nome)) f->Clear();
    Limpa(ds, {"DE_PROCED"});
  };
  // Also the end of the nested run that Sender.Clear() starts when the procedure is not found.
  if (data::FieldEmpty(Sender)) {
    limpa();
    return;
  }
  Tdm& d = dm();
  d.AbreLeitor(d.cdsGet_Data, TVs_tbproc::Classe().Get_SQL(kSGBD, 2),
               {{"PR_CODIGO", data::Variant(Sender.AsLargeInt())}});
  if (d.cdsGet_Data.IsEmpty()) {
    // The reader is closed before Sender is cleared, because the nested handler run and those of
    // the companion fields may open it again.
    Tdm::FechaLeitor(d.cdsGet_Data);
    Sender.Clear();
    limpa();
    MostraMensagem("Procedimento não encontrado!", 2);
    FocaCampo(Sender);
    return;
  }
  // All values are read before any is written, in the order of kCopiados, with PROCED added as the
  // eighth.
  std::vector<data::Variant> valores;
  for (const char* nome : kCopiados) valores.push_back(d.cdsGet_Data.FieldByName(nome).Value());
  valores.push_back(d.cdsGet_Data.FieldByName("PROCED").Value());
  Tdm::FechaLeitor(d.cdsGet_Data);
  // This list has to repeat the order of kCopiados and end with DE_PROCED, since Copia pairs by
  // position: a name moved here alone would receive another column's value.
  Copia(ds, {"PR_DESCRI", "CD_PROCED", "CD_ESPEC", "ESPECIFICACAO", "CD_SERVICO", "CD_CLASS", "DE_CLASS", "DE_PROCED"},
        valores);
}

}  // namespace orv
