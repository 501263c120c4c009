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
  // `changed` runs whenever the value may have changed (assignment, scroll, cancel); returns an id for
  // Unwatch.
  virtual int Watch(std::function<void()> changed) = 0;
  virtual void Unwatch(int id) = 0;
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

class DBEdit : public Edit {
 public:
  DBEdit(Container* parent, std::string name);
  const char* Kind() const override { return "edit"; }
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  bool AcceptsInput() const override;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }

 private:
  FieldBinding binding_;
};

class DBMemo : public Memo {
 public:
  DBMemo(Container* parent, std::string name);
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  bool AcceptsInput() const override;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }

 private:
  FieldBinding binding_;
};

// Posts the chosen item's text (editable style: the typed text).
class DBComboBox : public ComboBox {
 public:
  DBComboBox(Container* parent, std::string name);
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  bool AcceptsInput() const override;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }

 private:
  FieldBinding binding_;
};

// Checked while the field holds ValueChecked ("S" unless changed); posts ValueChecked or ValueUnchecked.
class DBCheckBox : public CheckBox {
 public:
  DBCheckBox(Container* parent, std::string name, std::string caption = "");
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  void SetValues(std::string checked, std::string unchecked);
  bool AcceptsInput() const override;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }

 private:
  FieldBinding binding_;
  std::string value_checked_ = "S";
  std::string value_unchecked_ = "N";
};

// The field holds the value of the chosen item: Values when given, else the item's text.
class DBRadioGroup : public RadioGroup {
 public:
  DBRadioGroup(Container* parent, std::string name, std::string caption = "");
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  void SetValues(std::vector<std::string> values);
  bool AcceptsInput() const override;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }

 private:
  std::string ValueAt(int index) const;
  int IndexOf(const std::string& value) const;
  FieldBinding binding_;
  std::vector<std::string> values_;
};

class DBDateEdit : public DateEdit {
 public:
  DBDateEdit(Container* parent, std::string name);
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  bool AcceptsInput() const override;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }

 private:
  FieldBinding binding_;
};

// A picture held in a field (a BLOB column): written to the session's cache folder and shown from there.
class DBImage : public Image {
 public:
  DBImage(Container* parent, std::string name);
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  // The file extension of a picture by its first bytes ("png", "jpg", "gif", "bmp"; "bin" otherwise).
  static std::string PictureType(const std::string& bytes);

 private:
  void Refresh();
  FieldBinding binding_;
  std::string shown_;
};

// A label showing a field's value.
class DBText : public Label {
 public:
  DBText(Container* parent, std::string name);
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }

 private:
  FieldBinding binding_;
};

}  // namespace orv::web
