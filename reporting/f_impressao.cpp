/*
 * Shows a rendered report in a modal window and renders it again as a Word or Excel file on
 * demand. SessaoRelatorioWeb gives the report service its callbacks; the preview callback fills in
 * the form's URL, PDF path and report before showing it. On each showing the buttons are set from
 * what is available and the frame is loaded once. Exports and sends run under a mask that is taken
 * down on failure too, with the exception passed on.
 */
#include "reporting/f_impressao.h"

#include "platform/report/docx_export.h"
#include "platform/report/xlsx_export.h"
#include "platform/web/session.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"

namespace orv {

std::filesystem::path ExportaRelatorio(report::Report& relatorio, const std::string& Arquivo,
                                       const std::filesystem::path& pasta, TipoExportacao tipo) {
  std::string base = std::filesystem::path(Arquivo).filename().string();
  // "vendas.pdf" becomes "vendas" and then "vendas.docx"; a name without ".pdf" just gains the
  // extension.
  if (size_t p = base.find(".pdf"); p != std::string::npos) base.erase(p, 4);
  std::filesystem::path destino = pasta / (base + (tipo == TipoExportacao::Docx ? ".docx" : ".xlsx"));
  std::error_code ec;
  // A missing old file is no error here: ec takes the result and is not read.
  std::filesystem::remove(destino, ec);
  if (tipo == TipoExportacao::Docx) {
    relatorio.layout().device_type = "Docx";
    report::ExportDocx(relatorio, destino);
  } else {
    relatorio.layout().device_type = "XlsxReport";
    report::ExportXlsx(relatorio, destino);
  }
  return destino;
}

namespace {

// The send of the session's registry, or nullptr outside a session or without one.
const TRegistroFormularios::EnvioDocumento* EnvioRegistrado() {
  // The pointer returned below leads into the session's registry, so callers fetch it anew for
  // each event and do not keep it.
  if (!web::Session::CurrentOrNull()) return nullptr;
  const TSessaoOrvalune& s = SessaoAtual();
  if (!s.formularios || !s.formularios->Envio().envia) return nullptr;
  return &s.formularios->Envio();
}

}  // namespace

std::string NomeDownload(const std::filesystem::path& exportado) {
  return "download-" + exportado.filename().string();
}

TfrmImpressao::TfrmImpressao() : web::Form("frmImpressao") {
  SetCaption("Visualizar Relatório");
  SetMaximized(true);
  fmeRelatorio = Add<web::UrlFrame>("fmeRelatorio");
  fmeRelatorio->SetAlign(web::Align::Client);
  pnRodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  btnSalvar = pnRodape->Add<web::MenuButton>("btnSalvar", "Exportar");
  SalvarparaDOC1 = &acoes_.Add("SalvarparaDOC1", ".DOCX  (Word)");
  SalvarparaXLS1 = &acoes_.Add("SalvarparaXLS1", ".XLSX  (Excel)");
  SalvarparaDOC1->OnExecute = [this](web::TAction&) { SalvarparaDOC1Click(); };
  SalvarparaXLS1->OnExecute = [this](web::TAction&) { SalvarparaXLS1Click(); };
  btnSalvar->Add(*SalvarparaDOC1);
  btnSalvar->Add(*SalvarparaXLS1);
  btnSalvar->ItemsChanged();
  btnFluxo = pnRodape->Add<web::Button>("btnFluxo", "Enviar Trevinus");
  btnFluxo->SetVisible(false);
  btnFluxo->OnClick = [this] { btnFluxoClick(); };
  btnSair = pnRodape->Add<web::Button>("btnSair", "Sair");
  btnSair->OnClick = [this] { Close(); };
  pnRodape->OnClick = [this] { pnRodapeClick(); };
  OnShow = [this] { UniFormShow(); };
  OnAfterShow = [this] { UniFormAfterShow(); };
}

void TfrmImpressao::UniFormShow() {
  // The form may be shown again: clearing the flag lets the next after-show reload the frame once.
  JaPassouPeloAfterShow = false;
  SalvarparaDOC1->SetVisible(Relatorio != nullptr);
  SalvarparaXLS1->SetVisible(Relatorio != nullptr);
  const TRegistroFormularios::EnvioDocumento* envio = EnvioRegistrado();
  btnFluxo->SetVisible(envio && envio->disponivel && envio->disponivel());
}

void TfrmImpressao::btnFluxoClick() {
  const TRegistroFormularios::EnvioDocumento* envio = EnvioRegistrado();
  if (!envio || !envio->envia) return;
  ShowMask("Aguarde, enviando ao Trevinus...");
  // Synchronizes with the mask already up, so that the user sees it while the send holds this
  // handler.
  web::Session::Current().Synchronize();
  try {
    envio->envia(Arquivo);
  } catch (...) {
    HideMask();
    throw;
  }
  HideMask();
}

void TfrmImpressao::UniFormAfterShow() {
  // A repeated after-show event in the same showing does not reload.
  if (!JaPassouPeloAfterShow) AtualizaQuadro();
  JaPassouPeloAfterShow = true;
}

void TfrmImpressao::pnRodapeClick() { AtualizaQuadro(); }

void TfrmImpressao::AtualizaQuadro() {
  fmeRelatorio->Reload();
  fmeRelatorio->SetVisible(true);
}

void TfrmImpressao::Exporta(TipoExportacao tipo) {
  if (!Relatorio) return;
  web::Session& sessao = web::Session::Current();
  ShowMask("Aguarde, Preparando Arquivo....");
  sessao.Synchronize();
  try {
    std::filesystem::path arquivo = ExportaRelatorio(*Relatorio, Arquivo, sessao.CacheDir(), tipo);
    HideMask();
    // A failure here also reaches the catch, so HideMask must bear a second call.
    sessao.SendFile(arquivo, NomeDownload(arquivo));
  } catch (...) {
    HideMask();
    throw;
  }
}

TSessaoRelatorio SessaoRelatorioWeb() {
  TSessaoRelatorio s;
  // Each callback looks up the current session when it runs, so the hooks hold no session of their
  // own.
  s.UrlNovoArquivo = [](const std::string& base, const std::string& extensao) {
    return web::Session::Current().CacheFileUrl(base + "." + extensao);
  };
  s.MostraPreview = [](const std::string& url, const std::string& arquivo, report::Report& relatorio) {
    TfrmImpressao frm;
    frm.fmeRelatorio->SetUrl(url);
    frm.Arquivo = arquivo;
    // The form borrows the report by address; that holds because ShowModal returns before this
    // callback does, and the form ends with it.
    frm.Relatorio = &relatorio;
    frm.SetTag(0);
    frm.ShowModal();
  };
  s.MostraErro = [](const std::string& texto) { web::Session::Current().ShowNotice(texto); };
  s.EnviaArquivo = [](const std::string& arquivo, const std::string& nome) {
    web::Session::Current().SendFile(arquivo, nome);
  };
  return s;
}

}  // namespace orv
