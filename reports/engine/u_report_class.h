// TReportClass: the session's report service. Loads the stored default layout of a layout key into
// a report, renders reports to PDF in the session's cache folder and shows or prints them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/report/report.h"

namespace orv {

namespace db {
class Attachment;
}

// What the service needs of the web session it serves.
struct TSessaoRelatorio {
  // Browser address of a new file of the session's cache folder with that base name and extension.
  std::function<std::string(const std::string& base, const std::string& extensao)> UrlNovoArquivo;
  // The report preview, shown modally: frame address, the PDF's full path and the report.
  std::function<void(const std::string& url, const std::string& arquivo, report::Report& relatorio)> MostraPreview;
  // A script added to the browser's response.
  std::function<void(const std::string& script)> EnviaScript;
  // A message box of the error kind.
  std::function<void(const std::string& texto)> MostraErro;
};

class TReportClass {
 public:
  // The stored default layout of a layout key, or nullopt when none is stored.
  using LeitorLayout = std::function<std::optional<std::string>(const std::string& origem)>;

  explicit TReportClass(std::string Caminho);

  std::string Path;          // the session's cache folder, ending with a path separator
  std::string AutorPdf;      // PDF author: the supplier's name, a configuration text
  LeitorLayout LerLayoutPadrao;
  TSessaoRelatorio Sessao;

  // Loads the stored default layout of `ORIGEM` (bound as given) into the report and gives it back
  // its data pipeline; the report's handlers apply again by name and band position. False, with the
  // report untouched, when nothing is stored, the layout cannot be read (a template of another
  // program included) or the database fails.
  bool Rel_CarregarLayoutPadrao(report::Report& RELATORIO, const std::string& ORIGEM);

  // Renders the report into Path + base name + ".pdf" (A4 unless its paper is "Custom") and, with
  // `Mostrar`, shows it in the preview or, for the device type "Printer", prints it through a
  // hidden frame. `result` receives the file name; a failure is shown as an error message.
  void Rel_GerarRelatorioImpressao(const std::string& arquivonome, report::Report& relatorio, std::string& result,
                                   bool Mostrar, const std::string& Parametros = {},
                                   const std::string& TituloRelatorio = {});
};

// The default layout of a key read from table RELATORIO of the main database; with several defaults
// the first by NOME.
TReportClass::LeitorLayout LeitorLayoutBanco(db::Attachment& conexao);

// The browser script that loads the PDF at `url` into a hidden frame and opens the print dialog.
std::string ScriptImpressaoOculta(const std::string& url);

}  // namespace orv
