// Helpers shared by the dataset's own source files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/data/dataset.h"

namespace orv::data {

// Pieces are trimmed and blank ones dropped, so "A; ;B;" gives {"A", "B"} and an empty text gives
// no names.
inline std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = TrimView(text.substr(start, end - start));
    if (!part.empty()) out.emplace_back(part);
    start = end + 1;
  }
  return out;
}

// Runs a handler when attached.
inline void Fire(const TClientDataSet::Event& e, TClientDataSet& ds) {
  if (e) e(ds);
}

// Holds the flag up for one scope and lowers it on exceptions too. It leaves false, not the
// earlier value, so test the flag before making a guard.
struct CalcGuard {
  bool& flag;
  explicit CalcGuard(bool& f) : flag(f) { flag = true; }
  ~CalcGuard() { flag = false; }
};

}  // namespace orv::data
