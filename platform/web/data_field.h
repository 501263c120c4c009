// Binds data-aware controls to a field of a client dataset:
//   dbeNome->SetField(DataField(cdsPaciente, "NOME"));
#pragma once

#include <memory>
#include <string>

#include "platform/web/db_controls.h"

namespace orv::data {
class TClientDataSet;
class TField;
}

namespace orv::web {

// The control shows the field's value of the current record (empty while the dataset is closed or the
// field absent): in its display format while the record is only read, as edit text while it is edited
// or inserted. It follows every change the dataset reports (assignment, scroll, cancel, reopen), and
// posts typed text through TField::SetText after putting a browsing dataset in edit state, so the
// field's set-text and change rules run. Refusals reach the session's error handler.
std::shared_ptr<FieldLink> DataField(orv::data::TClientDataSet& dataset, std::string field_name);

// What a box of `f` takes as it is typed: a number field only its digits, sign and separators.
Characters CharactersOf(const orv::data::TField& f);

}  // namespace orv::web
