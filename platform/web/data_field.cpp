/*
 * Adapts one named field of a client dataset to the FieldLink interface that bound controls use.
 * The link keeps the dataset reference and the field's name, not the field, so reads give empty or
 * neutral answers while the dataset is closed or lacks the field. Typed text goes in through
 * SetText, and dataset events come back to the control through the callback given to Watch.
 */
#include "platform/web/data_field.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/base/text.h"

namespace orv::web {

namespace {

using orv::data::TClientDataSet;
using orv::data::TDataEvent;
using orv::data::TDataSetState;
using orv::data::TField;

class DataSetFieldLink : public FieldLink {
 public:
  DataSetFieldLink(TClientDataSet& dataset, std::string name) : dataset_(dataset), name_(std::move(name)) {}

  std::string Text() const override {
    TField* f = Current();
    if (!f) return {};
    try {
      return f->Text();
    } catch (const std::exception&) {
      return {};  // no current record
    }
  }

  std::string DisplayText() const override {
    TField* f = Current();
    if (!f) return {};
    try {
      return f->DisplayText();
    } catch (const std::exception&) {
      return {};  // no current record
    }
  }

  bool Editing() const override {
    TDataSetState st = dataset_.State();
    // A read-only or calculated field stays in display format even while its record is edited.
    return (st == TDataSetState::dsEdit || st == TDataSetState::dsInsert) && !ReadOnly();
  }

  void SetText(const std::string& text) override {
    TField& f = dataset_.FieldByName(name_);
    // A dataset already in edit or insert state is left alone, so changes to several fields join
    // the same edit.
    if (dataset_.State() == TDataSetState::dsBrowse) dataset_.Edit();
    f.SetText(text);
  }

  int MaxLength() const override {
    TField* f = Current();
    return f && f->DataType == orv::data::FieldType::String && f->Size > 0 ? f->Size : 0;
  }

  bool HoldsDate() const override {
    TField* f = Current();
    return f && f->DataType == orv::data::FieldType::Date;
  }

  Characters Accepts() const override {
    TField* f = Current();
    return f ? CharactersOf(*f) : Characters::kAny;
  }

  bool ReadOnly() const override {
    TField* f = Current();
    return !f || f->ReadOnly || f->IsCalculated();
  }

  int Watch(std::function<void()> changed) override {
    // The event's arguments are dropped, so an event about another field also refreshes the
    // control.
    return dataset_.AddDataLink([changed](TClientDataSet&, TDataEvent, const TField*) { changed(); });
  }

  void Unwatch(int id) override { dataset_.RemoveDataLink(id); }

  bool Shows(const void* dataset, const std::string& field_name) const override {
    return dataset == &dataset_ && UpperAscii(field_name) == UpperAscii(name_);
  }

 private:
  // Looked up on each call, so no field pointer is held across a close and reopen.
  TField* Current() const { return dataset_.Active() ? dataset_.FindField(name_) : nullptr; }

  TClientDataSet& dataset_;
  std::string name_;
};

}  // namespace

std::shared_ptr<FieldLink> DataField(orv::data::TClientDataSet& dataset, std::string field_name) {
  return std::make_shared<DataSetFieldLink>(dataset, std::move(field_name));
}

Characters CharactersOf(const TField& f) {
  if (!orv::data::IsNumericType(f.DataType)) return Characters::kAny;
  return orv::data::IsIntegerType(f.DataType) ? Characters::kInteger : Characters::kNumber;
}

}  // namespace orv::web
