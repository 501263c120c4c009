// Code 39 bar codes: the bars of a text, start and stop characters added.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::report {

struct Bar {
  double left;   // from the start of the code, in the unit of `narrow`
  double width;
};

// The characters Code 39 can carry: letters are taken in upper case, others are dropped.
std::string Code39Text(std::string_view text);
// Bars of "*" + Code39Text(text) + "*"; wide elements are three narrow ones, one narrow gap
// between characters. `total_width` receives the width of the whole code.
std::vector<Bar> Code39Bars(std::string_view text, double narrow, double& total_width);

}  // namespace orv::report
