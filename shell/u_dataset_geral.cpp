/*
 * Fills, stamps and checks patient rows from dataset events. Atribui wraps the static handlers in
 * closures that hold the session's data module by reference, so that module must outlive the
 * events. A new row gets defaults and an edited one gets user and unit stamps; the post then
 * checks territory and plan, using for an edited row the unit stamped when the edit began.
 * Applying updates first points the dataset at the patient provider.
 */
#include "shell/u_dataset_geral.h"

#include <optional>

#include "model/u_classe_Planos.h"
#include "model/u_classe_caduni_psf.h"
#include "platform/base/text.h"
#include "platform/data/field_values.h"
#include "shell/u_dm_principal.h"
#include "shell/u_fonetica.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

const char* const kPsfIncompleto =
    "Preencha todas as informações do PSF! (Segmento + Área + Micro Área + Família)";

// The session user, when there is one (a code that is no number raises the conversion error).
void CarimbaUsuario(Tdm& dm, data::TClientDataSet& d) {
  const int64_t usuario = data::Variant(dm.UniMainModule.US_CODIGO).AsInt64();
  // A code of zero or less leaves the earlier stamp in place.
  if (usuario > 0) d.FieldByName("USUARIO_ALTEROU").SetAsInteger(usuario);
}

// The part rewritten with at least `digitos` digits; false when it is empty and left alone.
bool FormataParte(data::TField& f, int digitos) {
  if (data::FieldBlank(f)) return false;
  const std::optional<int> n = TryStrToInt(f.AsString());
  if (!n) throw data::EDatabaseError("'" + f.AsString() + "' não é um número válido para o campo " + f.DisplayName() + "!");
  // With two digits "7" becomes "07"; a longer number keeps its digits.
  f.SetAsString(ComZeros(*n, digitos));
  return true;
}

}  // namespace

void TDataset_geral::cdsPacienteNewRecord(Tdm& dm, data::TClientDataSet& DataSet) {
  DataSet.FieldByName("NMATRICULA").SetAsInteger(0);
  const DateTime agora = dm.Relogio();
  DataSet.FieldByName("DATAMATRICULA").SetAsDateTime(agora);
  DataSet.FieldByName("DT_ALTEROU").SetAsDateTime(agora);
  CarimbaUsuario(dm, DataSet);
  DataSet.FieldByName("ATIVO").SetAsString("T");
  DataSet.FieldByName("ESUS_SITUACAO").SetAsString("S");
  DataSet.FieldByName("FLG_FLUTUANTE").SetAsString("F");
}

void TDataset_geral::cdsPacienteBeforeOpen(Tdm&, data::TClientDataSet& DataSet) { TClasse_Base::AddFields(DataSet); }

void TDataset_geral::cdsPacienteBeforeOpen_Idade(Tdm&, data::TClientDataSet& DataSet) {
  TClasse_Base::AddFields(DataSet);
  TClasse_Base::AddFieldsCalculated(DataSet, "IDADE", data::FieldType::String, 20);
}

void TDataset_geral::cdsPacienteAfterEdit(Tdm& dm, data::TClientDataSet& DataSet) {
  CarimbaUsuario(dm, DataSet);
  // cdsPacienteBeforePost looks up the territory by this unit, so it is set as the edit starts.
  // With cdsUA closed the row keeps the unit it had.
  if (dm.cdsUA.Active()) DataSet.FieldByName("CD_UNIDADE_ALTEROU").SetValue(dm.cdsUA.FieldByName("CD_UNIDADE").Value());
}

void TDataset_geral::cdsPacienteBeforePost(Tdm& dm, data::TClientDataSet& DataSet) {
  const bool inclusao = DataSet.State() == data::dsInsert;

  // Territory: a unit that serves part of it formats the four parts and wants all of them.
  const char* const unidade = inclusao ? "CD_UNIDADE_ORIGEM" : "CD_UNIDADE_ALTEROU";
  if (dm.ExisteLinha(dm.cdsGet_Values, TCaduni_psf::Classe().Get_SQL(kSGBD, 2),
                     {{"CD_UNIDADE", DataSet.FieldByName(unidade).Value()}})) {
    data::TField& segmento = DataSet.FieldByName("SEGMENTO");
    data::TField& area = DataSet.FieldByName("AREA");
    data::TField& microarea = DataSet.FieldByName("MICROAREA");
    data::TField& familia = DataSet.FieldByName("FAMILIA");
    bool formatou = FormataParte(segmento, 2);
    // The call stands left of the "||" so that it runs even when an earlier part was already
    // formatted; the other way round, short-circuiting would leave the later parts unformatted.
    formatou = FormataParte(area, 4) || formatou;
    // "FA" is kept as text, since FormataParte would refuse it as no number. It does not count as
    // formatted, yet it fills the part in the check below.
    if (microarea.AsString() != "FA") formatou = FormataParte(microarea, 2) || formatou;
    formatou = FormataParte(familia, 4) || formatou;
    // Four blank parts pass, because nothing was formatted. A segment "1" alone becomes "01", sets
    // the flag and aborts the post for the three blanks.
    if (formatou && (data::FieldBlank(segmento) || data::FieldBlank(area) || data::FieldBlank(microarea) ||
                     data::FieldBlank(familia))) {
      dm.Mensagem(kPsfIncompleto, TipoMensagem::Informacao);
      data::Abort();
    }
  }

  data::TField& origem = DataSet.FieldByName("CD_UNIDADE_ORIGEM");
  // A zero unit is stored as null. This comes after the territory lookup, which for a new row
  // reads the field as entered.
  if (!origem.IsNull() && origem.AsLargeInt() == 0) origem.Clear();

  // A plan stays only with its insurer.
  data::TField& plano = DataSet.FieldByName("CD_PLANO");
  const std::string convenio = DataSet.FieldByName("CD_CONVENIO").AsString();
  if (IsBlank(convenio) || IsBlank(plano.AsString())) {
    plano.Clear();
  } else {
    // The lookup takes insurer and plan together, so a plan left over from another insurer is
    // cleared and the post goes on.
    if (!dm.ExisteLinha(dm.cdsGet_Values, TPlanos::Classe().Get_SQL(kSGBD, 3),
                        {{"CD_CONVENIO", data::Variant(convenio)}, {"CD_PLANO", data::Variant(plano.AsString())}}))
      plano.Clear();
  }

  // A new row keeps the date and time from cdsPacienteNewRecord; a changed one gets the date
  // alone.
  if (!inclusao) {
    DataSet.FieldByName("DT_ALTEROU").SetAsDate(dm.Relogio().date);
    DataSet.FieldByName("FLG_REVISAO").SetAsString("*");
  }
  DataSet.FieldByName("NOME_FONETICO").SetAsString(GeraFonetica(DataSet.FieldByName("NOME").AsString(), false));
}

void TDataset_geral::cdsPacienteCalcFields(Tdm& dm, data::TClientDataSet& DataSet) {
  // Atribui attaches the BeforeOpen that adds no IDADE, so a dataset without the field is a normal
  // case here.
  data::TField* idade = DataSet.FindField("IDADE");
  if (!idade) return;
  idade->SetAsString(IdadeExtenso(dm.Relogio().date.FormatBR(), DataSet.FieldByName("DATANASCIMENTO").AsString()));
}

void TDataset_geral::cdsPacienteBeforeApplyUpdates(Tdm& dm, data::TClientDataSet& DataSet) {
  DataSet.ProviderName = "dspPaciente";
  DataSet.Provider = dm.FindProvider("dspPaciente");
}

void TDataset_geral::Atribui(Tdm& dm, data::TClientDataSet& DataSet) {
  using Handler = void (*)(Tdm&, data::TClientDataSet&);
  auto liga = [&dm](data::TClientDataSet::Event& evento, Handler h) {
    evento = [&dm, h](data::TClientDataSet& d) { h(dm, d); };
  };
  liga(DataSet.OnNewRecord, cdsPacienteNewRecord);
  liga(DataSet.BeforeOpen, cdsPacienteBeforeOpen);
  liga(DataSet.AfterEdit, cdsPacienteAfterEdit);
  liga(DataSet.BeforePost, cdsPacienteBeforePost);
  liga(DataSet.OnCalcFields, cdsPacienteCalcFields);
  liga(DataSet.BeforeApplyUpdates, cdsPacienteBeforeApplyUpdates);
}

}  // namespace orv
