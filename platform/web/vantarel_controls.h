// The module's own controls: the top or bottom bar panel and the data-aware combo box that stores a
// value list beside the shown items; and the shared image lists of the forms' buttons, menus and dialogs.
#pragma once

#include <string>
#include <vector>

#include "platform/web/controls.h"
#include "platform/web/db_controls.h"

namespace orv::web {

// A panel drawn as a top or bottom bar (the bars holding a dialog's "Ok" and "Cancelar").
class TUniVantarelPanel : public Panel {
 public:
  TUniVantarelPanel(Container* parent, std::string name, Direction direction = Direction::kRow);
};

// The user picks from Items; the field stores the entry of Values with the same index.
class TUniVantarelDBComboBox : public ComboBox {
 public:
  TUniVantarelDBComboBox(Container* parent, std::string name);
  void AddItems(const std::string& text, const std::string& value);
  const std::vector<std::string>& Values() const { return values_; }
  void SetValues(std::vector<std::string> values);
  // An editable style becomes the drop-down list unless the tag is 88.
  void SetStyle(Style style);
  Style GetStyle() const { return style_; }
  void SetField(std::shared_ptr<FieldLink> field);
  FieldLink* Field() const { return binding_.Link(); }
  bool AcceptsInput() const override;
  void ApplyClientValue(const std::string& value) override;

 protected:
  void WriteProps(JsonOut& out) const override;
  bool PostsChanges() const override { return true; }

 private:
  void ShowField();
  std::vector<std::string> values_;
  Style style_ = Style::kList;
  FieldBinding binding_;
};

// A list of pictures of one size, addressed by index.
class TImageList {
 public:
  TImageList(std::string name, int size, std::vector<std::string> urls = {});
  const std::string& Name() const { return name_; }
  int Size() const { return size_; }
  int Count() const { return static_cast<int>(urls_.size()); }
  // The address of picture `index`; empty when the list has no such picture.
  std::string Url(int index) const;
  void Add(const std::string& url) { urls_.push_back(url); }

 private:
  std::string name_;
  int size_;
  std::vector<std::string> urls_;
};

// The session's image lists (accessor: Session::Single<TdmImg>()).
class TdmImg {
 public:
  TdmImg();
  TImageList UniImageIcon16{"UniImageIcon16", 16};
  TImageList iml24Brancos{"iml24Brancos", 24};
  TImageList iml16Verdes{"iml16Verdes", 16};
  TImageList iml20Brancos{"iml20Brancos", 20};
  TImageList imlDialogos{"imlDialogos", 32};
  TImageList iml16Brancos{"iml16Brancos", 16};
  TImageList UniNativeImageActions{"UniNativeImageActions", 16};
};

}  // namespace orv::web
