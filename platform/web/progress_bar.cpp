/*
 * Keeps the position between 0 and a maximum of at least 1, and signals a change only when Assign
 * reports one.
 */
#include "platform/web/progress_bar.h"

#include <algorithm>

#include "platform/web/json_out.h"

namespace orv::web {

ProgressBar::ProgressBar(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void ProgressBar::SetMax(int max) {
  bool mudou = Assign(max_, std::max(1, max));
  // Follows the maximum's update: at position 80, SetMax(50) brings it to 50.
  mudou |= Assign(position_, std::clamp(position_, 0, max_));
  if (mudou) Changed();
}

void ProgressBar::SetPosition(int position) {
  if (Assign(position_, std::clamp(position, 0, max_))) Changed();
}

void ProgressBar::WriteProps(JsonOut& out) const {
  out.Field("max", max_);
  out.Field("pos", position_);
}

}  // namespace orv::web
