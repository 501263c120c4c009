/*
 * Turns a report into a PDF in the session's cache folder and hands it to the browser, and
 * replaces a report's design by the stored default layout. Everything that touches the session or
 * the database goes through the callbacks in Sessao and LerLayoutPadrao, which the owner sets
 * after construction; an unset callback skips its step or takes a fallback. Loading a layout
 * answers failures with false, while printing shows them through MostraErro.
 */
#include "reporting/u_report_class.h"

#include <filesystem>

#include "model/u_classe_Relatorio.h"
#include "platform/base/text.h"
#include "platform/db/firebird.h"
#include "platform/report/layout_file.h"
#include "platform/report/pdf_device.h"
#include "reporting/u_nome_arquivo.h"

namespace orv {
namespace {

// Builds a quoted JavaScript literal, so a quote or line break in the text cannot end it early:
// a'b becomes 'a\'b'.
std::string TextoJs(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    switch (c) {
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '<': out += "\\x3C"; break;  // never closes a script element
      default: out += c;
    }
  }
  return out + "'";
}

}  // namespace

TReportClass::TReportClass(std::string Caminho) : Path(std::move(Caminho)) {}

bool TReportClass::Rel_CarregarLayoutPadrao(report::Report& RELATORIO, const std::string& ORIGEM) {
  // Kept before the design is replaced, because the stored layout carries a pipeline name of its
  // own.
  const std::string pipeline = RELATORIO.layout().pipeline;
  try {
    if (!LerLayoutPadrao) return false;
    std::optional<std::string> texto = LerLayoutPadrao(ORIGEM);
    if (!texto) return false;
    // Parsing comes before SetLayout, so a text that cannot be read leaves the report as it was.
    report::Layout layout = report::ParseLayout(*texto);
    if (!pipeline.empty()) layout.pipeline = pipeline;
    RELATORIO.SetLayout(std::move(layout));
    return true;
  } catch (...) {
    // The caller prints its built-in design instead.
    return false;
  }
}

void TReportClass::Rel_GerarRelatorioImpressao(const std::string& arquivonome, report::Report& relatorio,
                                               std::string& result, bool Mostrar, const std::string& Parametros,
                                               const std::string& TituloRelatorio) {
  result.clear();
  try {
    std::string base = Rel_NomeBaseArquivo(arquivonome, DateTime::Now().time);
    std::filesystem::path arquivo = std::filesystem::path(Path) / (base + ".pdf");

    relatorio.pdf_author = AutorPdf;
    relatorio.pdf_title = "Impressão";
    PaginaDeImpressao(relatorio);
    report::PrintToPdf(relatorio, arquivo);

    std::string url = Sessao.UrlNovoArquivo ? Sessao.UrlNovoArquivo(base, "pdf") : base + ".pdf";
    // Set once the PDF is written: a failed rendering leaves `result` empty, while a failure in
    // the display below still leaves the name.
    result = base + ".pdf";
    if (!Mostrar) return;
    if (UpperAscii(relatorio.layout().device_type) == "PRINTER" && Sessao.EnviaScript) {
      Sessao.EnviaScript(ScriptImpressaoOculta(url));
    } else if (Sessao.MostraPreview) {
      // Without a way to run the print script the preview offers the PDF, printable from there.
      Sessao.MostraPreview(url + "#zoom=100", arquivo.string(), relatorio);
    }
  } catch (const std::exception& e) {
    if (Sessao.MostraErro)
      Sessao.MostraErro(std::string("Não foi possível gerar a impressão do documento!") + "\r\r" + "Erro: " + e.what());
  }
}

TReportClass::LeitorLayout LeitorLayoutBanco(db::Attachment& conexao) {
  // The reader holds a reference to the connection, not a copy, so the connection must outlive it.
  return [&conexao](const std::string& origem) -> std::optional<std::string> {
    auto tx = conexao.Start({.read_only = true});
    auto st = conexao.Prepare(*tx, TRelatorio::Classe().Get_SQL(kSGBD, 5));
    st->Bind("ORIGEM", db::Value(origem));
    st->Open(*tx);
    std::optional<std::string> layout;
    const int coluna = st->ColumnIndex("LAYOUT");
    // No row and a NULL LAYOUT both give nullopt, which the loader treats as nothing stored.
    if (st->Fetch() && !st->IsNull(coluna)) layout = st->GetText(coluna);
    st->Close();
    tx->Commit();
    return layout;
  };
}

void PaginaDeImpressao(report::Report& relatorio) {
  report::Page& page = relatorio.layout().page;
  // Changes the report's own layout, so the paper stays A4 after the print.
  if (page.paper != "Custom") page.paper = "A4";
}

std::string ScriptImpressaoOculta(const std::string& url) {
  return "var iframe = document.createElement('iframe'); iframe.style.display = 'none'; iframe.src = " + TextoJs(url) +
         "; iframe.onload = function() { iframe.contentWindow.print(); }; document.body.appendChild(iframe);";
}

}  // namespace orv
