// A progress bar: a position between 0 and a maximum, shown as a filled bar with the percentage.
#pragma once

#include "platform/web/control.h"

namespace orv::web {

class ProgressBar : public Control {
 public:
  ProgressBar(Container* parent, std::string name);
  const char* Kind() const override { return "progress"; }
  int Max() const { return max_; }
  // A maximum below 1 counts as 1; the position is kept within it.
  void SetMax(int max);
  int Position() const { return position_; }
  void SetPosition(int position);

 protected:
  void WriteProps(JsonOut& out) const override;

 private:
  int max_ = 100;
  int position_ = 0;
};

}  // namespace orv::web
