// The PDF device: a generated document written with cairo and pango.
#pragma once

#include <filesystem>

#include "platform/report/document.h"
#include "platform/report/report.h"

namespace orv::report {

// Throws std::runtime_error when the file cannot be written.
void WritePdf(const Document& doc, const std::filesystem::path& path);

// Generates the report and writes its PDF (title and author from the report), then fires the
// report's OnPrintingComplete.
void PrintToPdf(Report& report, const std::filesystem::path& path);

}  // namespace orv::report
