// Data-aware controls: each shows a dataset field's value and posts the typed text through the field,
// so the field's set-text and change rules run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/web/controls.h"

namespace orv::web {

// What a data-aware control needs of a dataset field. The dataset must outlive the controls bound to it:
// keep it in a data module, or in a base class that the form derives from before Form
// (`class TfrmX : private TfrmXDados, public Form`), since a form's own members die before its controls.
class FieldLink {
 public:
  virtual ~FieldLink() = default;
  // The value as shown.
  virtual std::string Text() const = 0;
  // The text as typed; runs the field's rules. A refusal throws (the control shows the field again).
  virtual void SetText(const std::string& text) = 0;
  // The field cannot take a value now (read-only field, closed dataset).
  virtual bool ReadOnly() const { return false; }
  // The most characters the field holds (a text column's width); 0 for no limit.
  virtual int MaxLength() const { return 0; }
  // The field holds a date (no time of day): a text box of it carries the date mask.
  virtual bool HoldsDate() const { return false; }
  // What a text box of the field takes as it is typed: a number field only its digits, sign and separators.
  virtual Characters Accepts() const { return Characters::kAny; }
  // The value in the field's display format ("1.234,50"), as a field not being typed in shows it.
  virtual std::string DisplayText() const { return Text(); }
  // The field's record is being edited or inserted, so its value is shown as it is typed.
  virtual bool Editing() const { return !ReadOnly(); }
  // `changed` runs whenever the value may have changed (assignment, scroll, cancel); returns an id for
  // Unwatch.
  virtual int Watch(std::function<void()> changed) = 0;
  virtual void Unwatch(int id) = 0;
  // The link shows field `field_name` of `dataset` (names without regard to case).
  virtual bool Shows(const void* dataset, const std::string& field_name) const { return false; }
};

// Keeps a control bound to a field: refreshes it on the field's changes, unbinds on destruction.
class FieldBinding {
 public:
  FieldBinding() = default;
  ~FieldBinding();
  FieldBinding(const FieldBinding&) = delete;
  FieldBinding& operator=(const FieldBinding&) = delete;
  void Bind(std::shared_ptr<FieldLink> link, std::function<void()> refresh);
  FieldLink* Link() const { return link_.get(); }
  explicit operator bool() const { return static_cast<bool>(link_); }

 private:
  std::shared_ptr<FieldLink> link_;
  int watch_ = 0;
};

// What every data-aware control answers, whatever control it is built on.
class BoundControl {
 public:
  virtual ~BoundControl() = default;
  virtual FieldLink* BoundField() const = 0;
};

// The members every data-aware control shares: the binding to its field and the refresh the binding runs.
template <class Base>
class FieldControl : public Base, public BoundControl {
 public:
  using Base::Base;
  FieldLink* BoundField() const override { return binding_.Link(); }
  void SetField(std::shared_ptr<FieldLink> field) {
    binding_.Bind(std::move(field), [this] { ShowField(); });
  }
  FieldLink* Field() const { return binding_.Link(); }

 protected:
  // Shows the field's value, or nothing while no field is bound.
  virtual void ShowField() = 0;

 private:
  FieldBinding binding_;
};

// A data-aware control that takes typed values: read-only while its field is, and every change goes to
// the server, which posts it through the field.
template <class Base>
class FieldInput : public FieldControl<Base> {
 public:
  using FieldControl<Base>::FieldControl;
  bool AcceptsInput() const override {
    return Base::AcceptsInput() && this->Field() && !this->Field()->ReadOnly();
  }

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }
  // Posts `text` through the field; the control then shows the field's value, also when it was refused.
  void PostText(const std::string& text);
};

// Defined in db_controls.cpp for the six input controls below.
extern template class FieldInput<Edit>;
extern template class FieldInput<Memo>;
extern template class FieldInput<ComboBox>;
extern template class FieldInput<CheckBox>;
extern template class FieldInput<RadioGroup>;
extern template class FieldInput<DateEdit>;

class DBEdit : public FieldInput<Edit> {
 public:
  using FieldInput::FieldInput;
  const char* Kind() const override { return "edit"; }
  void ApplyClientValue(const std::string& value) override;

 protected:
  void ShowField() override;
};

class DBMemo : public FieldInput<Memo> {
 public:
  using FieldInput::FieldInput;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void ShowField() override;
};

// Posts the chosen item's text (editable style: the typed text).
class DBComboBox : public FieldInput<ComboBox> {
 public:
  using FieldInput::FieldInput;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void ShowField() override;
};

// Checked while the field holds ValueChecked ("S" unless changed); posts ValueChecked or ValueUnchecked.
class DBCheckBox : public FieldInput<CheckBox> {
 public:
  using FieldInput::FieldInput;
  void SetValues(std::string checked, std::string unchecked);
  void ApplyClientValue(const std::string& value) override;

 protected:
  void ShowField() override;

 private:
  std::string value_checked_ = "S";
  std::string value_unchecked_ = "N";
};

// The field holds the value of the chosen item: Values when given, else the item's text.
class DBRadioGroup : public FieldInput<RadioGroup> {
 public:
  using FieldInput::FieldInput;
  void SetValues(std::vector<std::string> values);
  void ApplyClientValue(const std::string& value) override;

 protected:
  void ShowField() override;

 private:
  std::string ValueAt(int index) const;
  int IndexOf(const std::string& value) const;
  std::vector<std::string> values_;
};

class DBDateEdit : public FieldInput<DateEdit> {
 public:
  using FieldInput::FieldInput;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void ShowField() override;
};

// A picture held in a field (a BLOB column): written to the session's cache folder and shown from there.
class DBImage : public FieldControl<Image> {
 public:
  using FieldControl::FieldControl;
  // The file extension of a picture by its first bytes ("png", "jpg", "gif", "bmp"; "bin" otherwise).
  static std::string PictureType(const std::string& bytes);

 protected:
  void ShowField() override;

 private:
  std::string shown_;
};

// A label showing a field's value.
class DBText : public FieldControl<Label> {
 public:
  using FieldControl::FieldControl;

 protected:
  void ShowField() override;
};

}  // namespace orv::web
