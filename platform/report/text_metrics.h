// Text measurement with the same fonts the PDF device draws with.
#pragma once

#include <string>
#include <string_view>

#include "platform/report/layout.h"

namespace orv::report {

// The installed family that stands for a design's font name: printer and typewriter names
// ("Draft 10cpi", "Courier New") print monospaced, "Sans Serif 6cpi", "Arial" and the like in a
// sans family, "Times New Roman" in a serif one.
std::string FontFamily(const std::string& design_name);

// Height in millimetres of `text` wrapped at `width` millimetres.
double WrappedTextHeight(std::string_view text, const Font& font, double width);
// Width in millimetres of one line of `text`.
double TextWidth(std::string_view text, const Font& font);

}  // namespace orv::report
