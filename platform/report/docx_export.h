// Word-processing export of a generated report (WordprocessingML in a zip package): one paragraph
// per printed line with tab stops at the texts' positions, a page break between pages.
#pragma once

#include <filesystem>

#include "platform/report/document.h"
#include "platform/report/report.h"

namespace orv::report {

// Throws std::runtime_error.
void WriteDocx(const Document& doc, const std::filesystem::path& path);
void ExportDocx(Report& report, const std::filesystem::path& path);

}  // namespace orv::report
