// The main data module's patient register: the rules of its patient datasets, the numbering of
// patients and floating patients while they are applied, and the work after a patient row: the
// address history, the record entry, the merge note and the household.
#include "model/u_classe_caduni.h"
#include "model/u_classe_domicilio.h"
#include "platform/base/text.h"
#include "shell/u_change_principal.h"
#include "shell/u_dataset_geral.h"
#include "shell/u_dm_principal.h"
#include "shell/u_fonetica.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

// The value a changed row holds: its new value when set and not null, else its old value.
namespace dm_pacientes {
const data::Variant& Atual(const data::TDeltaField& f) {
  return f.NewValue.IsNull() ? f.OldValue : f.NewValue;
}
}  // namespace dm_pacientes

namespace dm_pacientes {
const data::Variant& Atual(data::TDeltaRecord& delta, const char* campo) {
  return dm_pacientes::Atual(delta.FieldByName(campo));
}
}  // namespace dm_pacientes

// A number of the statements below; a null number is written as 0.
namespace dm_pacientes {
data::Variant Inteiro(const data::Variant& v) {
  return data::Variant(v.IsNull() ? int64_t{0} : v.AsInt64());
}
}  // namespace dm_pacientes

bool Zero(const data::Variant& v) { return !v.IsNull() && v.AsInt64() == 0; }

const char* const kEndereco[] = {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA", "ENDERECO"};

const char* const kHistorico =
    "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, CD_LOGRADOURO, "
    "ENDERECO, NUMERO, COMPLEMENTO, CD_BAIRRO, CEP, DATA_ALTERACAO, HORA_ALTERACAO, CD_UNIDADE_ALTEROU, CD_USUARIO) "
    "VALUES (:ID_PSF_HISTORICO, :NMATRICULA, :SEGMENTO, :AREA, :MICROAREA, :FAMILIA, :CD_LOGRADOURO, :ENDERECO, "
    ":NUMERO, :COMPLEMENTO, :CD_BAIRRO, :CEP, :DATA_ALTERACAO, :HORA_ALTERACAO, :CD_UNIDADE_ALTEROU, :CD_USUARIO)";

const char* const kDomicilio =
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, CD_LOGRADOURO, ENDERECO, NUMERO, COMPLEMENTO, "
    "CD_BAIRRO, CEP, CD_MUNICIPIO) VALUES (:SEGMENTO, :AREA, :MICROAREA, :FAMILIA, :CD_LOGRADOURO, :ENDERECO, "
    ":NUMERO, :COMPLEMENTO, :CD_BAIRRO, :CEP, :CD_MUNICIPIO)";

}  // namespace

void Tdm::CriaPacientes() {
  // The patient record: the rules every patient dataset shares, with the age as a field of its own.
  TDataset_geral::Atribui(*this, cdsPaciente);
  cdsPaciente.BeforeOpen = [this](data::TClientDataSet& d) { TDataset_geral::cdsPacienteBeforeOpen_Idade(*this, d); };

  // The floating patient: a quick record, kept apart by its flag.
  cdsFlutuante.OnNewRecord = [this](data::TClientDataSet& d) {
    TDataset_geral::cdsPacienteNewRecord(*this, d);
    d.FieldByName("ESUS_SITUACAO").Clear();
    d.FieldByName("FLG_FLUTUANTE").SetAsString("T");
  };
  cdsFlutuante.AfterEdit = [this](data::TClientDataSet& d) { TDataset_geral::cdsPacienteAfterEdit(*this, d); };
  cdsFlutuante.OnCalcFields = [this](data::TClientDataSet& d) { TDataset_geral::cdsPacienteCalcFields(*this, d); };
  cdsFlutuante.BeforePost = [this](data::TClientDataSet& d) {
    if (d.State() == data::dsEdit) {
      d.FieldByName("DT_ALTEROU").SetAsDate(Relogio().date);
      d.FieldByName("FLG_FLUTUANTE").SetAsString("T");
    }
    d.FieldByName("NOME_FONETICO").SetAsString(GeraFonetica(d.FieldByName("NOME").AsString(), false));
  };

  cdsPacUni.OnNewRecord = [this](data::TClientDataSet& d) {
    d.FieldByName("NMATRICULA").SetAsString(NMatricula_Cadpac);
    if (cdsUA.Active()) d.FieldByName("CD_UNIDADE").SetValue(cdsUA.FieldByName("CD_UNIDADE").Value());
  };
  cdsPacFot.OnNewRecord = [](data::TClientDataSet& d) { d.FieldByName("NMATRICULA").SetAsInteger(0); };
  cdsFamilia.BeforePost = [this](data::TClientDataSet& d) {
    if (d.State() == data::dsEdit) d.FieldByName("DT_ATUALIZACAO").SetAsDate(Relogio().date);
  };

  // A continuous-use item names a product or a medicine; its number is made of their codes.
  cdsPacUso.BeforePost = [](data::TClientDataSet& d) {
    const std::string produto = Trim(d.FieldByName("CADPRO").AsString());
    const std::string medicamento = Trim(d.FieldByName("CD_MEDICAMENTO").AsString());
    if (produto.empty() && medicamento.empty()) data::Abort();
    d.FieldByName("CD_ITEM").SetAsString(ApenasNumeros(produto) + medicamento);
  };

  // Documents get provisional keys 0, -1, -2... until saved; their content takes the document's.
  cdsAnexo.OnNewRecord = [this](data::TClientDataSet& d) {
    d.FieldByName("ID_ANEXO").SetAsInteger(-d.RecordCount());
    d.FieldByName("DT_ANEXOU").SetAsDate(Relogio().date);
  };
  cdsImagem.OnNewRecord = [this](data::TClientDataSet& d) {
    if (cdsAnexo.Active()) d.FieldByName("ID_ANEXO").SetValue(cdsAnexo.FieldByName("ID_ANEXO").Value());
  };
  cdsImagem.AfterScroll = [this](data::TClientDataSet& d) {
    if (d.Tag != 1 || !cdsAnexo.Active()) return;
    if (cdsAnexo.Locate("ID_ANEXO", d.FieldByName("ID_ANEXO").Value())) cdsAnexo.Edit();
  };
}

void Tdm::ChavePaciente(data::TSQLProvider& provider, data::TDeltaRecord& delta, data::UpdateKind kind) {
  if (kind == data::UpdateKind::Delete) return;
  data::TDeltaField& matricula = delta.FieldByName("NMATRICULA");
  if (!Zero(dm_pacientes::Atual(matricula))) return;

  // Patients of a registration unit that numbers its own take that unit's counter.
  const std::string unidade = Trim(dm_pacientes::Atual(delta, "CD_UNIDADE_ORIGEM").AsString());
  const bool da_unidade = !unidade.empty() && unidade != "0";
  std::string contador = "CADSOCIAL";
  if (da_unidade) {
    data::TClientDataSet cadastro;
    cadastro.SetData(
        Conexao.Query(TCaduni::Classe().Get_SQL(kSGBD, 7), {{"CD_UNIDADE", data::Variant(unidade)}}));
    if (!cadastro.IsEmpty() && !cadastro.FieldByName("CD_UNIDADE_CADASTRO").IsNull())
      contador += "-" + cadastro.FieldByName("CD_UNIDADE_CADASTRO").AsString();
  }
  const int chave = GeraID(contador);
  if (da_unidade) {
    AtualizaParametros();
    data::TDeltaField& usomun = delta.FieldByName("USOMUN");
    data::TField* replica = cdsConf.Active() && !cdsConf.IsEmpty() ? cdsConf.FindField("FLG_REPLICA_USOMUN") : nullptr;
    if (IsBlank(dm_pacientes::Atual(usomun).AsString()) && replica && replica->AsString() == "S")
      usomun.SetNewValue(data::Variant(std::to_string(chave)));
  }
  if (kind == data::UpdateKind::Modify) delta.FieldByName("NMATRICULA_ANT").SetNewValue(matricula.OldValue);
  provider.Tag = chave;
  matricula.SetNewValue(data::Variant(static_cast<int64_t>(chave)));
}

void Tdm::ChaveFlutuante(data::TDeltaRecord& delta, data::UpdateKind kind) {
  if (kind == data::UpdateKind::Delete) return;
  data::TDeltaField& matricula = delta.FieldByName("NMATRICULA");
  if (!Zero(dm_pacientes::Atual(matricula))) return;
  if (kind == data::UpdateKind::Modify) delta.FieldByName("NMATRICULA_ANT").SetNewValue(matricula.OldValue);
  matricula.SetNewValue(data::Variant(static_cast<int64_t>(GeraID("CADSOCIAL2")) + 1000000));
}

void Tdm::DepoisDoPaciente(data::TDeltaRecord& delta, data::UpdateKind kind) {
  if (kind == data::UpdateKind::Modify) {
    GravaHistoricoEndereco(delta);
    Log(UniMainModule.US_LOGIN, "CADSOCIAL", kind, delta);
    // The survivor of a merge carries the merged patient's name and number.
    if (data::TDeltaField* unificou = delta.FindField("NOME_UNIFICOU");
        unificou && !dm_pacientes::Atual(*unificou).IsNull())
      Log_SQL_Simples(UniMainModule.US_LOGIN,
                      "UNIFICOU PACIENTES: " + std::to_string(dm_pacientes::Atual(delta, "NMATRICULA_ANT").AsInt64()) +
                          " - " + dm_pacientes::Atual(*unificou).AsString() + " -> " +
                          std::to_string(dm_pacientes::Atual(delta, "NMATRICULA").AsInt64()) + " - " +
                          dm_pacientes::Atual(delta, "NOME").AsString());
  }
  if (kind != data::UpdateKind::Delete) GravaDomicilio(delta);
}

// The previous address of a patient whose territory or street address changed, a column cleared
// included. A failure is kept in the local error file and the save goes on.
void Tdm::GravaHistoricoEndereco(data::TDeltaRecord& delta) {
  bool mudou = false;
  for (const char* campo : kEndereco) {
    const data::TDeltaField& f = delta.FieldByName(campo);
    if (f.Value() != f.OldValue) mudou = true;
  }
  if (!mudou) return;
  try {
    auto antigo = [&](const char* campo) { return delta.FieldByName(campo).OldValue; };
    const DateTime agora = Relogio();
    std::vector<data::TParam> valores = {
        {"ID_PSF_HISTORICO", data::Variant(static_cast<int64_t>(GeraID("PSF_HISTORICO")))},
        {"NMATRICULA", dm_pacientes::Inteiro(antigo("NMATRICULA"))},
        {"CD_LOGRADOURO", dm_pacientes::Inteiro(antigo("CD_LOGRADOURO"))},
        {"DATA_ALTERACAO", data::Variant(agora.date)},
        {"HORA_ALTERACAO", data::Variant(agora.time)},
        {"CD_UNIDADE_ALTEROU", dm_pacientes::Inteiro(antigo("CD_UNIDADE_ALTEROU"))},
        {"CD_USUARIO", data::Variant(int64_t{StrToIntSeguro(UniMainModule.US_CODIGO)})},
    };
    for (const char* campo : {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA", "ENDERECO", "NUMERO", "COMPLEMENTO",
                              "CD_BAIRRO", "CEP"})
      valores.push_back({campo, antigo(campo).IsNull() ? data::Variant::Null() : antigo(campo)});
    Conexao.ExecuteDirect(kHistorico, valores);
  } catch (const std::exception& e) {
    Log_Erro_Local(std::string("Histórico de endereço do paciente não gravado: ") + e.what());
  }
}

// A household for the patient's territory when it has none yet. A failure is kept in the local
// error file and the save goes on.
void Tdm::GravaDomicilio(data::TDeltaRecord& delta) {
  std::vector<data::TParam> territorio;
  for (const char* campo : {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA"}) {
    const std::string valor = dm_pacientes::Atual(delta, campo).AsString();
    if (valor.empty()) return;
    territorio.push_back({campo, data::Variant(valor)});
  }
  try {
    if (ExisteLinha(cdsGet_Data, TDomicilio::Classe().Get_SQL(kSGBD, 2), territorio)) return;
    std::vector<data::TParam> valores = territorio;
    for (const char* campo : {"CD_LOGRADOURO", "ENDERECO", "NUMERO", "COMPLEMENTO", "CD_BAIRRO", "CEP", "CD_MUNICIPIO"}) {
      const data::Variant& v = dm_pacientes::Atual(delta, campo);
      valores.push_back({campo, v.IsNull() ? data::Variant::Null() : v});
    }
    Conexao.ExecuteDirect(kDomicilio, valores);
  } catch (const std::exception& e) {
    FechaLeitor(cdsGet_Data);
    Log_Erro_Local(std::string("Domicílio do paciente não gravado: ") + e.what());
  }
}

}  // namespace orv
