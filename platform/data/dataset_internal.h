// Helpers shared by the dataset's own source files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/collate.h"
#include "platform/data/dataset.h"

namespace orv::data {

inline std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) out.emplace_back(part);
    start = end + 1;
  }
  return out;
}

inline bool SameName(std::string_view a, std::string_view b) { return CompareTextCaseInsensitive(a, b) == 0; }

// Runs a handler when attached.
inline void Fire(const TClientDataSet::Event& e, TClientDataSet& ds) {
  if (e) e(ds);
}

struct CalcGuard {
  bool& flag;
  explicit CalcGuard(bool& f) : flag(f) { flag = true; }
  ~CalcGuard() { flag = false; }
};

}  // namespace orv::data
