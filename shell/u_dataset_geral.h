// The rules of a patient record (a CADSOCIAL row) that every dataset editing one attaches: the
// patient forms' own datasets and the main data module's cdsPaciente. Defaults, the stamps of a
// change, the age, the family-health territory rule, the plan check and the phonetic key. The
// handlers keep no state: each works on the dataset it is given and on the session's data module.
#pragma once

#include "platform/data/dataset.h"

namespace orv {

class Tdm;

class TDataset_geral {
 public:
  TDataset_geral() = delete;

  static void cdsPacienteNewRecord(Tdm& dm, data::TClientDataSet& DataSet);
  // Persistent fields for the columns that have none.
  static void cdsPacienteBeforeOpen(Tdm& dm, data::TClientDataSet& DataSet);
  // The same, with the calculated text field IDADE for a dataset that has none of its own.
  static void cdsPacienteBeforeOpen_Idade(Tdm& dm, data::TClientDataSet& DataSet);
  static void cdsPacienteAfterEdit(Tdm& dm, data::TClientDataSet& DataSet);
  // An incomplete territory shows its message and aborts the post silently; a territory part that
  // is no number refuses it with a message naming the field. The record stays in its edit state.
  static void cdsPacienteBeforePost(Tdm& dm, data::TClientDataSet& DataSet);
  static void cdsPacienteCalcFields(Tdm& dm, data::TClientDataSet& DataSet);
  // Applies the dataset through the main data module's patient provider.
  static void cdsPacienteBeforeApplyUpdates(Tdm& dm, data::TClientDataSet& DataSet);

  // Attaches the handlers a form's patient dataset takes: new record, before open, after edit,
  // before post, calculated fields and before apply updates.
  static void Atribui(Tdm& dm, data::TClientDataSet& DataSet);
};

}  // namespace orv
