// The layout file: a JSON text holding a Layout and nothing else.
#pragma once

#include <string>
#include <string_view>

#include "platform/report/layout.h"

namespace orv::report {

// Throws ForeignLayoutError (report.h) for another program's templates and LayoutError for
// anything else that is not a readable layout.
Layout ParseLayout(std::string_view text);
// Values equal to the defaults are left out, so a file holds what the design sets.
std::string WriteLayout(const Layout& layout);

}  // namespace orv::report
