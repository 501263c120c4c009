// TReportClass: the session's report service. Loads the stored default layout of a layout key into
// a report, renders reports to PDF in the session's cache folder and shows or prints them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "shell/u_arquivos.h"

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
  // Offers a file of the cache folder to the browser as a download under that name.
  std::function<void(const std::string& arquivo, const std::string& nome)> EnviaArquivo;
};

// A form, frame or data module holding reports and pipelines, as layout packages see it: its
// component name, its kind, its own pipelines in component order and its reports (a report's
// name is its layout's name).
struct TDonoRelatorio {
  std::string Nome;
  report::OwnerKind Tipo = report::OwnerKind::Form;
  std::vector<report::DataSetPipeline*> Pipelines;
  std::vector<report::Report*> Relatorios;
  // What reading a package creates in the owner.
  std::vector<std::unique_ptr<data::TClientDataSet>> DataSetsCriados;
  std::vector<std::unique_ptr<report::DataSetPipeline>> PipelinesCriados;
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
  // The password of layout packages, shared with the layout tool; empty when not configured, and
  // then no package is written or read.
  std::string SenhaPacote;
  // Bytes a package may unpack to ([servidor] descompactado_maximo).
  uint64_t DescompactadoMaximo = kDescompactadoMaximo;
  // The clock of package names (replaceable in tests).
  std::function<DateTime()> Relogio = [] { return DateTime::Now(); };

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

  // --- Layout packages ---
  // Writes the package "Report-hhmmss.zzz.7z" into Path: one data file per distinct dataset of the
  // owner's pipelines and of the report's own, "<REPORT>PIPE.XML", "CABREL.XML" and the template
  // "<REPORT>.RTM", in that order, and sends it as a download. Returns its path. A failure (a
  // dataset that cannot be saved, the packing) raises std::runtime_error and sends nothing.
  std::string Rel_SalvarLayoutArquivo(const TDonoRelatorio* FORMULARIO, report::Report& RELATORIO,
                                      const std::string& TITULO, const std::string& FORMULARIONOME);
  // Loads the edited template `ARQUIVO` into the owner's first report named like `ORIGINAL` (it
  // keeps its name, pipeline and handlers) and saves it as Path + NAME + "_NEW.RTM", returned; ""
  // when the owner has no such report. A file that is no layout of this module raises
  // report::LayoutError and changes nothing.
  std::string Rel_AtribuiMetodosLayout(TDonoRelatorio* FORMULARIO, report::Report& RELATORIO,
                                       const report::Report& ORIGINAL, const std::string& ARQUIVO);
  // Rebuilds a package's pipelines in the owner (with TIPO "N" extracted first into Path +
  // "TEMPREL", within DescompactadoMaximo, otherwise read from the files there) and returns the
  // template's path; "" when the extraction fails or the package unpacks to more than the limit.
  std::string Rel_CarregarLayoutArquivo(TDonoRelatorio* FORMULARIO, const std::string& ARQUIVO,
                                        const std::string& TIPO);
  // The password for the archive routines; nullopt (with one server log line naming the setting)
  // when it is not configured.
  std::optional<std::string> Senha() const;
  // What the user is told when no package password is configured: the setting to set.
  static const char* const kSemSenhaPacote;

  // The layout manager of `Origem`'s layouts, shown modally (f_relatorios.cpp).
  void Rel_AbrirGerenciadorLayout(TDonoRelatorio* Formulario, const std::string& Origem, report::Report& Relatorio,
                                  report::Report& Original, const std::string& Descricao);
};

// The default layout of a key read from table RELATORIO of the main database; with several defaults
// the first by NOME.
TReportClass::LeitorLayout LeitorLayoutBanco(db::Attachment& conexao);

// The browser script that loads the PDF at `url` into a hidden frame and opens the print dialog.
// The page a print gets: A4 unless the design's paper is "Custom".
void PaginaDeImpressao(report::Report& relatorio);

std::string ScriptImpressaoOculta(const std::string& url);

}  // namespace orv
