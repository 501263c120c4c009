// Generation: runs a report's layout over its pipelines into pages of drawing commands.
#pragma once

#include "platform/report/document.h"
#include "platform/report/report.h"

namespace orv::report {

// Reads every pipeline the layout drives from its first row, fires the handlers and lays the bands
// out page by page. A pipeline without rows gives the report's other bands without detail lines.
// Throws LayoutError when the layout names a pipeline that is not bound.
Document Generate(Report& report);

}  // namespace orv::report
