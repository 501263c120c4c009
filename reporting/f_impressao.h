// TfrmImpressao: the preview of a report the service has just rendered to PDF, with Word and Excel
// exports of the same report.
#pragma once

#include <filesystem>
#include <string>

#include "platform/report/report.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/menus.h"
#include "reporting/u_report_class.h"

namespace orv {

enum class TipoExportacao { Docx, Xlsx };

// Renders `relatorio` again as a Word or Excel file beside the PDF: `pasta` + the PDF's file name
// without its first ".pdf" + ".docx" or ".xlsx", replacing a file of that name. The report's device
// type becomes "Docx" or "XlsxReport". Returns the file written.
std::filesystem::path ExportaRelatorio(report::Report& relatorio, const std::string& Arquivo,
                                       const std::filesystem::path& pasta, TipoExportacao tipo);
// The name the browser saves an export under: "download-" + base name + extension.
std::string NomeDownload(const std::filesystem::path& exportado);

class TfrmImpressao : public web::Form {
 public:
  TfrmImpressao();

  web::UrlFrame* fmeRelatorio;
  web::Panel* pnRodape;
  web::MenuButton* btnSalvar;  // "Exportar": the two exports
  web::TAction* SalvarparaDOC1;
  web::TAction* SalvarparaXLS1;
  web::Button* btnFluxo;  // "Enviar Trevinus": shown when the session works with the document flow
  web::Button* btnSair;

  std::string Arquivo;                      // the PDF's full path in the session's cache folder
  report::Report* Relatorio = nullptr;      // the report that produced it; the exports render it again
  bool JaPassouPeloAfterShow = false;       // the frame was refreshed for this showing

  void UniFormShow();
  void UniFormAfterShow();
  void pnRodapeClick();
  void btnFluxoClick();
  void SalvarparaDOC1Click() { Exporta(TipoExportacao::Docx); }
  void SalvarparaXLS1Click() { Exporta(TipoExportacao::Xlsx); }

 private:
  void Exporta(TipoExportacao tipo);
  void AtualizaQuadro();
  web::TActionList acoes_;
};

// The report service's hooks for the current web session: cache addresses, the preview shown
// modally, errors as notices.
TSessaoRelatorio SessaoRelatorioWeb();

}  // namespace orv
