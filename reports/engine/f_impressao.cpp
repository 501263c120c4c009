/*
 * Shows a rendered report in a modal viewer and exports it to Word or Excel for download.
 * SessaoRelatorioWeb supplies the callbacks through which the report service reaches the current
 * web session; its preview callback fills a TfrmImpressao with the PDF's address, path and report.
 * The export buttons render that same report again into the cache folder, so the report must stay
 * alive while the viewer is open.
 */
#include "reports/engine/f_impressao.h"

#include "platform/report/docx_export.h"
#include "platform/report/xlsx_export.h"
#include "platform/web/session.h"

namespace orv {

std::filesystem::path ExportaRelatorio(report::Report& relatorio, const std::string& Arquivo,
                                       const std::filesystem::path& pasta, TipoExportacao tipo) {
  std::string base = std::filesystem::path(Arquivo).filename().string();
  // Drops the PDF extension before adding the new one: "Guia.pdf" gives "Guia.docx" or
  // "Guia.xlsx".
  if (size_t p = base.find(".pdf"); p != std::string::npos) base.erase(p, 4);
  std::filesystem::path destino = pasta / (base + (tipo == TipoExportacao::Docx ? ".docx" : ".xlsx"));
  std::error_code ec;
  // The error_code form does not throw when there is no earlier export to remove.
  std::filesystem::remove(destino, ec);
  if (tipo == TipoExportacao::Docx) {
    // Set on the report's own layout before the export, and it stays set afterwards.
    relatorio.layout().device_type = "Docx";
    report::ExportDocx(relatorio, destino);
  } else {
    relatorio.layout().device_type = "XlsxReport";
    report::ExportXlsx(relatorio, destino);
  }
  return destino;
}

std::string NomeDownload(const std::filesystem::path& exportado) {
  return "download-" + exportado.filename().string();
}

TfrmImpressao::TfrmImpressao() : web::Form("frmImpressao") {
  SetCaption("Visualizar Relatório");
  fmeRelatorio = Add<web::UrlFrame>("fmeRelatorio");
  pnRodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  SalvarparaDOC1 = pnRodape->Add<web::Button>("SalvarparaDOC1", ".DOCX  (Word)");
  SalvarparaXLS1 = pnRodape->Add<web::Button>("SalvarparaXLS1", ".XLSX  (Excel)");
  btnSair = pnRodape->Add<web::Button>("btnSair", "Sair");
  for (web::Button* b : {SalvarparaDOC1, SalvarparaXLS1}) b->SetWaitText("Aguarde, Preparando Arquivo....");
  SalvarparaDOC1->OnClick = [this] { SalvarparaDOC1Click(); };
  SalvarparaXLS1->OnClick = [this] { SalvarparaXLS1Click(); };
  btnSair->OnClick = [this] { Close(); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmImpressao::UniFormShow() {
  // Exporting needs the report itself, not just its PDF, so without one the viewer only shows the
  // page.
  SalvarparaDOC1->SetVisible(Relatorio != nullptr);
  SalvarparaXLS1->SetVisible(Relatorio != nullptr);
}

void TfrmImpressao::Exporta(TipoExportacao tipo) {
  if (!Relatorio) return;
  web::Session& sessao = web::Session::Current();
  std::filesystem::path arquivo = ExportaRelatorio(*Relatorio, Arquivo, sessao.CacheDir(), tipo);
  sessao.SendFile(arquivo, NomeDownload(arquivo));
}

// EnviaScript stays unset, so Rel_GerarRelatorioImpressao sends "Printer" designs to the preview
// too.
TSessaoRelatorio SessaoRelatorioWeb() {
  TSessaoRelatorio s;
  s.UrlNovoArquivo = [](const std::string& base, const std::string& extensao) {
    return web::Session::Current().CacheFileUrl(base + "." + extensao);
  };
  s.MostraPreview = [](const std::string& url, const std::string& arquivo, report::Report& relatorio) {
    TfrmImpressao frm;
    frm.fmeRelatorio->SetUrl(url);
    frm.Arquivo = arquivo;
    // The form only borrows the report; ShowModal ends before the reference does.
    frm.Relatorio = &relatorio;
    frm.SetTag(0);
    frm.ShowModal();
  };
  s.MostraErro = [](const std::string& texto) { web::Session::Current().ShowNotice(texto); };
  return s;
}

}  // namespace orv
