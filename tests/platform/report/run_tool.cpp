/*
 * Runs command-line programs for the report tests and hands back what they print. The text,
 * metadata and zip helpers all go through RunTool and keep only its output, dropping the status,
 * so a tool that fails shows up there only in what it printed.
 */
#include "tests/platform/report/run_tool.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/base/processo.h"

namespace orv::report::test {

ToolResult RunTool(const std::vector<std::string>& argv) {
  OpcoesProcesso opcoes;
  opcoes.descartar_erros = true;
  ResultadoProcesso r = ExecutaPrograma(argv, opcoes);
  ToolResult result;
  result.out = std::move(r.saida);
  // Code 127, the usual one for a command not found, becomes -1; any other code passes unchanged.
  result.status = r.codigo == 127 ? -1 : r.codigo;
  return result;
}

bool HaveTool(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string PdfText(const std::filesystem::path& pdf, bool layout) {
  std::vector<std::string> argv = {"pdftotext"};
  if (layout) argv.push_back("-layout");
  argv.insert(argv.end(), {pdf.string(), "-"});
  return RunTool(argv).out;
}

std::string PdfInfo(const std::filesystem::path& pdf, const std::string& key) {
  std::string out = RunTool({"pdfinfo", pdf.string()}).out;
  std::stringstream ss(out);
  std::string line;
  while (std::getline(ss, line)) {
    // Anchored at the line's start: for the key Pages, "Pages:   3" matches and yields "3".
    if (line.rfind(key + ":", 0) == 0) {
      std::string v = line.substr(key.size() + 1);
      size_t b = v.find_first_not_of(' ');
      return b == std::string::npos ? std::string() : v.substr(b);
    }
  }
  return {};
}

std::string ZipEntry(const std::filesystem::path& zip, const std::string& entry) {
  return RunTool({"unzip", "-p", zip.string(), entry}).out;
}

}  // namespace orv::report::test
