// Runs the checking tools (pdftotext, pdfinfo, zbarimg, unzip) with an argument vector.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orv::report::test {

struct ToolResult {
  int status = -1;  // exit status, -1 when the program could not run
  std::string out;
};

ToolResult RunTool(const std::vector<std::string>& argv);
bool HaveTool(const std::string& program);

// pdftotext -layout of the whole file, and the "key: value" lines of pdfinfo.
std::string PdfText(const std::filesystem::path& pdf, bool layout = true);
std::string PdfInfo(const std::filesystem::path& pdf, const std::string& key);
// One entry of a zip package (unzip -p).
std::string ZipEntry(const std::filesystem::path& zip, const std::string& entry);

}  // namespace orv::report::test
