// Spreadsheet export of a generated report: one row per printed line, one column per text position.
#pragma once

#include <filesystem>

#include "platform/report/document.h"
#include "platform/report/report.h"

namespace orv::report {

// Numbers go in as numbers with their display format; texts as texts. Throws std::runtime_error.
void WriteXlsx(const Document& doc, const std::filesystem::path& path);
void ExportXlsx(Report& report, const std::filesystem::path& path);

}  // namespace orv::report
