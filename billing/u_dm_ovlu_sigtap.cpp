// The SIGTAP checks of the billing data module: whether a procedure may be billed for a CID, a check
// code, a CBO, a registration instrument, an outpatient line, a service and classification, and the
// RAAS data of an attendance sheet.
#include "billing/u_dm_ovlu.h"

#include "model/u_classe_Cadproced.h"
#include "platform/base/text.h"
#include "shell/u_valida_procedimento.h"

namespace orv {

namespace {

std::vector<data::TParam> Proced(const std::string& procedimento) {
  return {{"CD_PROCED", data::Variant(procedimento)}};
}

// True when no row restricts the CID or one of them is it.
bool CidPermitido(Tdm& dm, const std::string& sql, const std::string& procedimento, const std::string& cid) {
  data::TClientDataSet linhas;
  linhas.SetData(dm.Conexao.Query(sql, Proced(procedimento)));
  // Has to come before Locate, which would find nothing in an empty list and so refuse a procedure
  // that carries no CID restriction.
  if (linhas.IsEmpty()) return true;
  return linhas.Locate("CD_CID", data::Variant(cid));
}

// Validar_Procedimento hands these texts to ValidaProcedimentoSigtap. Designated initializers must
// follow the declaration order of the struct, so a new text goes in at the place of its member.
// None should be blank: an empty result counts as approval there, and a blank text could turn a
// refusal into a pass.
const TextosValidaProcedimento kTextos = {
    .oito_caracteres = "Este procedimento não é mais permitido para a nova tabela Unificada!",
    .inativo = "Este procedimento está inativo!",
    .tipo_prestador =
        "Procedimento não é compatível com o tipo de prestador definido no cadastro da Unidade de Saúde!",
    .modalidade = "Procedimento não é compatível com a modalidade do lançamento!",
    .idade = "Procedimento não é compatível com a idade do paciente!",
    .sexo = "Procedimento não é compatível com o sexo do paciente!",
    .cns_profissional = "CNS do profissional é obrigatório para este procedimento!",
    .carater = "Caráter de atendimento é obrigatório para este procedimento!",
    .paciente = "Informar o paciente é obrigatório para este procedimento!",
    .cns_paciente = "O CNS do paciente é obrigatório para este procedimento!",
    .cid_obrigatorio = "O CID é obrigatório para este procedimento!",
    .cid = "Procedimento não é compatível com o CID informado!",
    .cbo = "Procedimento não é compatível com o CBO da Especialidade do Lançamento!",
};

}  // namespace

// Here a missing row means refusal, the opposite of CidPermitido, where an empty list lets the
// value through.
bool TdmOvlu::HaLinha(const std::string& sql, const std::vector<data::TParam>& params) {
  return dm_.Conexao.Query(sql, params).RowCount() > 0;
}

bool TdmOvlu::Validar_Cid_Principal(const std::string& Procedimento, const std::string& Cid) {
  return CidPermitido(dm_, "SELECT CD_CID FROM PC WHERE CD_PROCED = :CD_PROCED", Procedimento, Cid);
}

// Reads PCS where the principal check reads PC, so the two lists are independent: a procedure with
// rows in PC alone still accepts any secondary CID.
bool TdmOvlu::Validar_Cid_Secundario(const std::string& Procedimento, const std::string& Cid) {
  return CidPermitido(dm_, "SELECT CD_CID FROM PCS WHERE CD_PROCED = :CD_PROCED", Procedimento, Cid);
}

bool TdmOvlu::Validar_Procedimento_Check(const std::string& Procedimento, int Check) {
  return HaLinha("SELECT * FROM TU_CHECK WHERE CD_PROCED = :CD_PROCED  AND CD_CHECK = :CD_CHECK",
                 {{"CD_PROCED", data::Variant(Procedimento)}, {"CD_CHECK", data::Variant(Check)}});
}

// Tells the user of the refusal itself, unlike the check-code and registration tests, which only
// return false. A procedure without any PCBO row is refused for every CBO.
bool TdmOvlu::Validar_Procedimento_Cbo(const std::string& Procedimento, const std::string& Cbo) {
  if (HaLinha("SELECT * FROM PCBO WHERE CD_PROCED = :CD_PROCED  AND CD_CBO = :CD_CBO",
              {{"CD_PROCED", data::Variant(Procedimento)}, {"CD_CBO", data::Variant(Cbo)}}))
    return true;
  Mostra("Procedimento incompatível com o CBO do Profissional!", TipoMensagem::Alerta);
  return false;
}

bool TdmOvlu::Validar_Proc_Registro(const std::string& Procedimento, const std::string& Registro) {
  return HaLinha("SELECT * FROM PR WHERE CD_PROCED = :CD_PROCED AND CD_REGISTRO = :CD_REGISTRO",
                 {{"CD_PROCED", data::Variant(Procedimento)}, {"CD_REGISTRO", data::Variant(Registro)}});
}

// Compares the first six characters, so "0310010039" matches by "031001". The code must come
// without punctuation: "03.10.01" would be cut to "03.10." and not match. A shorter or empty text
// gives false, since substr from 0 does not throw.
bool TdmOvlu::Procedimento_de_Parto(const std::string& Procedimento) {
  const std::string inicio = Procedimento.substr(0, 6);
  return inicio == "031001" || inicio == "041101";
}

bool TdmOvlu::Validar_Procedimento(const std::string& Cbo, const std::string& Procedimento, const std::string& Idade,
                                   const std::string& Sexo, const std::string& Cns_Profissional,
                                   const std::string& Cid, const std::string& Carater_Atend,
                                   const std::string& Matricula) {
  // The braces fill the argument struct by position with eight strings, so two of them swapped
  // would still compile and be checked as each other. The result is the failure text, empty when
  // the procedure passed.
  const std::string falha = ValidaProcedimentoSigtap(
      dm_, {Cbo, Procedimento, Idade, Sexo, Cns_Profissional, Cid, Carater_Atend, Matricula}, kTextos,
      "'01','05','06'", vVerificarCnsBpi);
  if (falha.empty()) return true;
  Mostra(falha, TipoMensagem::Informacao);
  return false;
}

// Runs from the general to the particular: active procedure, pairs required at all, pair informed,
// pair accepted by the procedure, pair enabled for the unit. The first failure shows its message
// and ends the check, so the user sees one reason at a time.
bool TdmOvlu::Validar_Proc_Serv_Class(const std::string& Procedimento, const std::string& Servico,
                                      const std::string& Classificacao) {
  data::TClientDataSet ativo;
  ativo.SetData(dm_.Conexao.Query(TCadproced::Classe().Get_SQL(kSGBD, 8), Proced(Procedimento)));
  // Only an explicit N, in either case, refuses; a procedure the query does not find goes on to
  // the pair checks.
  if (!ativo.IsEmpty() && UpperAscii(ativo.FieldByName("ATIVO").AsString()) == "N") {
    Mostra("Este procedimento está inativo!", TipoMensagem::Informacao);
    return false;
  }
  data::TClientDataSet pares;
  pares.SetData(dm_.Conexao.Query("SELECT * FROM PSRV WHERE CD_PROCED = :CD_PROCED", Proced(Procedimento)));
  // A procedure without pairs accepts any service, blank ones included, and the unit's pairs are
  // not consulted either.
  if (pares.IsEmpty()) return true;
  // Tested before the search so that a blank service or classification is reported as missing
  // rather than as incompatible.
  if (Trim(Servico).empty() || Trim(Classificacao).empty()) {
    Mostra("Para este Procedimento é obrigatório informar Serviço/Classificação!", TipoMensagem::Informacao);
    return false;
  }
  // Both fields must match in the same row: with pairs 101/001 and 102/002, service 101 with class
  // 002 is refused.
  if (!pares.Locate("CD_SERVICO;CD_CLASS", {data::Variant(Servico), data::Variant(Classificacao)})) {
    Mostra("Procedimento não é compatível com o Serviço/Classificação informado! Verifique as compatibilidades do "
           "cadastro de Procedimento!",
           TipoMensagem::Informacao);
    return false;
  }
  // The unit's own pairs restrict it further once a form has loaded them.
  if (cdsCadUniServ.Active() && !cdsCadUniServ.IsEmpty() &&
      !cdsCadUniServ.Locate("CD_SERVICO;CD_CLASS", {data::Variant(Servico), data::Variant(Classificacao)})) {
    Mostra("Serviço/Classificação não está habilitado no cadastro desta Unidade de Saúde!", TipoMensagem::Informacao);
    return false;
  }
  return true;
}

// Fills the service and classification of the row that owns Campo from the procedure shown in it.
// No pair clears both fields, a single pair is copied, and among several the first one the unit
// also has is taken. With several pairs and no match in the unit, the fields keep their values.
void TdmOvlu::Verifica_Servico_Classificacao(data::TField& Campo) {
  data::TClientDataSet& linha = Campo.DataSet();
  // cdsAux belongs to the module and is shared, so whatever another method left open in it is
  // dropped here.
  cdsAux.Close();
  cdsAux.SetData(dm_.Conexao.Query("SELECT * FROM PSRV WHERE CD_PROCED = :CD_PROCED", Proced(Campo.DisplayText())));
  auto copia = [&](const data::Variant& servico, const data::Variant& classe) {
    linha.FieldByName("CD_SERVICO").SetValue(servico);
    linha.FieldByName("CD_CLASS").SetValue(classe);
  };
  if (cdsAux.IsEmpty()) {
    // Clearing both keeps the pair of a previously typed procedure from staying on the row.
    copia(data::Variant::Null(), data::Variant::Null());
  } else if (cdsAux.RecordCount() == 1) {
    cdsAux.First();
    copia(cdsAux.FieldByName("CD_SERVICO").Value(), cdsAux.FieldByName("CD_CLASS").Value());
  } else if (dm_.cdsUA_Serv.Active()) {
    data::TClientDataSet& unidade = dm_.cdsUA_Serv;
    // The unit's row order decides, not that of PSRV: if the procedure has A/1 and B/2 and the
    // unit lists B/2 first, B/2 is copied. The loop moves the cursor of the shared cdsUA_Serv and
    // does not restore it.
    for (unidade.First(); !unidade.Eof(); unidade.Next()) {
      const data::Variant servico = unidade.FieldByName("CD_SERVICO").Value();
      const data::Variant classe = unidade.FieldByName("CD_CLASS").Value();
      if (cdsAux.Locate("CD_SERVICO;CD_CLASS", {servico, classe})) {
        copia(servico, classe);
        break;
      }
    }
  }
  cdsAux.Close();
}

// Writes the verdict into FLG_RAAS as well as returning it. The row is not posted here, so it
// stays in edit or insert for the caller to post or cancel.
bool TdmOvlu::Validar_Proc_RAAS(data::TClientDataSet& cdsFicha) {
  try {
    // A row already being edited or inserted keeps its state; only a browsed one is put into edit,
    // which the writes to FLG_RAAS need.
    if (cdsFicha.State() != data::dsEdit && cdsFicha.State() != data::dsInsert) cdsFicha.Edit();
    // Set to N before the checks so that each early return leaves the row marked as not valid; S
    // is written only once all three fields are present.
    cdsFicha.FieldByName("FLG_RAAS").SetAsString("N");
    if (cdsFicha.FieldByName("DT_ADMISSAO_RAAS").IsNull()) {
      Mostra("A data de admissão do paciente é obrigatória para este procedimento!", TipoMensagem::Alerta);
      return false;
    }
    // Trimmed first, so an origin made only of spaces counts as missing.
    if (Trim(cdsFicha.FieldByName("CD_ORIGEM_RAAS").AsString()).empty()) {
      Mostra("A origem do paciente é obrigatória para este procedimento!", TipoMensagem::Alerta);
      return false;
    }
    if (Trim(cdsFicha.FieldByName("FLG_LOCAL_RAAS").AsString()).empty()) {
      Mostra("O local do atendimento é obrigatório para este procedimento!", TipoMensagem::Alerta);
      return false;
    }
    cdsFicha.FieldByName("FLG_RAAS").SetAsString("S");
    return true;
  } catch (const std::exception& e) {
    // The callers cancel silently on false: the user must see why.
    TrataErros(e, Mensagens);
    return false;
  }
}

}  // namespace orv
