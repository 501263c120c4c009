/*
 * Shows a report file from the session's cache folder in a browser frame and delivers it by
 * printing, download or conversion. The constructor derives ARQUIVO and ARQUIVO_PATH from the
 * address for the later handlers, and wires each save entry to a handler that runs under a wait
 * mask. Converte puts its result beside the PDF, checks it and sends it to the browser. The second
 * form is a plain grid for picking one of several layouts, confirmed with mrOk.
 */
#include "reporting/f_uni_impressao.h"

#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "platform/web/dialogs.h"
#include "platform/web/files.h"
#include "platform/web/session.h"
#include "reporting/clSrvReports.h"
#include "reporting/f_relatorios.h"
#include "shell/u_arquivos.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Paths pass through here before p.dump(), which escapes each backslash once more: one in the path
// becomes two here and four in the JSON text.
std::string DobraBarras(const std::string& s) {
  std::string out;
  for (char c : s) {
    out.push_back(c);
    if (c == '\\') out.push_back('\\');
  }
  return out;
}

// `nome` with its first ".pdf" replaced by `extensao`; a name without one gets it appended, so the
// target is never the source itself.
std::string TrocaExtensao(const std::string& nome, const std::string& de, const std::string& para) {
  // Only the first match is replaced, and case counts: "a.pdf" to ".doc" gives "a.doc", while
  // "a.PDF" has no match and gives "a.PDF.doc".
  std::string out = nome;
  if (size_t p = out.find(de); p != std::string::npos) return out.replace(p, de.size(), para);
  return out + para;
}

void ErroConversao(const std::string& resposta) {
  MostraMensagem("Não foi possível converter o arquivo." + std::string(resposta.empty() ? "" : "\r\r" + resposta), 1);
}

}  // namespace

TUniFormImpressao::TUniFormImpressao(const std::string& Endereco) : web::Form("UniFormImpressao") {
  SetCaption("Visualizar Relatório");
  SetMaximized(true);
  ARQUIVO = NomeArquivoURL(Endereco);
  ARQUIVO_PATH = (web::Session::Current().CacheDir() / ARQUIVO).string();
  PastaConversor = PastaModulo();
  UniURLFrame1 = Add<web::UrlFrame>("UniURLFrame1");
  UniURLFrame1->SetAlign(web::Align::Client);
  UniURLFrame1->SetUrl(Endereco);
  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  BitImprimir = rodape->Add<web::Button>("BitImprimir", "Imprimir    ");
  bntSave = rodape->Add<web::MenuButton>("bntSave", "Salvar Arquivo");
  auto item = [this](web::TAction*& acao, const char* nome, const char* legenda, std::function<void()> fn) {
    acao = &acoes_.Add(nome, legenda);
    // The handler keeps its own copy of fn, since the parameter is gone once item returns. The
    // mask comes down on both paths, and a failure still reaches the caller.
    acao->OnExecute = [this, fn](web::TAction&) {
      ShowMask("Aguarde, Preparando Arquivo....");
      web::Session::Current().Synchronize();
      try {
        fn();
      } catch (...) {
        HideMask();
        throw;
      }
      HideMask();
    };
    bntSave->Add(*acao);
  };
  item(SalvarparaPDF1, "SalvarparaPDF1", "Salvar para .PDF", [this] { SalvarparaPDF1Click(); });
  item(SalvarparaDOC1, "SalvarparaDOC1", "Salvar para .DOC", [this] { Converte(0); });
  item(SalvarparaXLS1, "SalvarparaXLS1", "Salvar para .XLS", [this] { Converte(1); });
  item(SalvarparaTXT1, "SalvarparaTXT1", "Salvar para .TXT", [this] { Converte(2); });
  item(SalvarparaHTML1, "SalvarparaHTML1", "Salvar para .HTML", [this] { Converte(3); });
  bntSave->ItemsChanged();
  btnSair = rodape->Add<web::Button>("btnSair", "Sair");
  BitImprimir->OnClick = [this] { BitImprimirClick(); };
  btnSair->OnClick = [this] { Close(); };
}

void TUniFormImpressao::BitImprimirClick() { UniURLFrame1->Print(); }

void TUniFormImpressao::SalvarparaPDF1Click() {
  // The browser gets a fixed name with the real extension, so "Rel.pdf" arrives as "download.pdf";
  // conversions keep the whole name after "download-".
  web::Session::Current().SendFile(ARQUIVO_PATH, "download" + fs::path(ARQUIVO).extension().string());
}

void TUniFormImpressao::Converte(int Tipo) {
  static const char* const kExtensoes[] = {".doc", ".xls", ".txt", ".html"};
  // Tipo indexes kExtensoes below, so a value outside 0 to 3 ends here without a message.
  if (Tipo < 0 || Tipo > 3) return;
  web::Session& sessao = web::Session::Current();
  const fs::path pasta = sessao.CacheDir();
  const std::string alvo = TrocaExtensao(ARQUIVO, ".pdf", kExtensoes[Tipo]);
  const fs::path destino = pasta / alvo, origem = pasta / ARQUIVO;
  std::error_code ec;
  // A text made from this very PDF is sent again; one older than the PDF is made anew.
  if (Tipo == 2 && fs::exists(destino, ec) && fs::last_write_time(destino, ec) >= fs::last_write_time(origem, ec)) {
    sessao.SendFile(destino, "download-" + alvo);
    return;
  }
  // Removing the earlier result lets the check after getDOCPRN tell a new file from a leftover.
  fs::remove(destino, ec);
  nlohmann::ordered_json p;
  p["ArqOrigem"] = DobraBarras(origem.string());
  p["ArqDestino"] = DobraBarras(destino.string());
  p["Tipo"] = TclRep::getTipo(Tipo);
  p["ArqPFX"] = nullptr;
  p["SenhaPFX"] = nullptr;
  p["Sistema"] = "ZAVWEB";
  p["Usuario"] = SessaoAtual().mm.US_CODIGO;
  p["Protocolo"] = nullptr;
  p["Nomes"] = nullptr;
  p["ArqBrasao"] = nullptr;
  p["QRCODE"] = nullptr;
  std::string resultado;
  TclRep::getDOCPRN(DobraBarras(PastaConversor), p.dump(), resultado, true);
  // An "OK" alone is not enough: the target must also exist as a regular file before it is sent.
  if (resultado != "OK" || !fs::is_regular_file(destino, ec)) return ErroConversao(resultado);
  if (Tipo == 3) {
    // Pictures of the page are looked for in a sibling folder, and both then travel as one
    // archive: "Rel.html" and "Rel_images" go into "Rel.zip". Without that folder the page goes
    // alone.
    const fs::path imagens = pasta / TrocaExtensao(alvo, ".html", "_images");
    if (fs::is_directory(imagens, ec)) {
      const std::string zip = TrocaExtensao(alvo, ".html", ".zip");
      CompactaZip({destino, imagens}, pasta / zip);
      sessao.SendFile(pasta / zip, "download-" + zip);
      return;
    }
  }
  sessao.SendFile(destino, "download-" + alvo);
}

TfSelSRVLayout::TfSelSRVLayout() : web::Form("fSelSRVLayout") {
  SetCaption("Selecione um layout");
  dbgItens = Add<web::DBGrid>("dbgItens");
  dbgItens->SetReadOnly(true);
  dbgItens->SetPaged(false);
  // "Data/Hora" shows a column that nothing fills.
  cdsItem.AddField("data_hora_str", data::FieldType::String, 30, data::FieldKind::Calculated);
  dbgItens->AddColumn("DESCRICAO", "Nome do Relatório", 360);
  dbgItens->AddColumn("data_hora_str", "Data/Hora", 120);
  dbgItens->AddColumn("FLG_PADRAO", "Padrão", 60);
  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  lblDownload = rodape->Add<web::Label>("lblDownload");
  // SessaoAtual is read only when a session exists, so the form can also be built without one.
  if (web::Session::CurrentOrNull()) MostraLinkGerenciadorLayout(*lblDownload, SessaoAtual().config.servidor_downloads);
  btnConfirmar = rodape->Add<web::Button>("btnConfirmar", "Confirmar");
  btnConfirmar->SetModalResult(web::mrOk);
  OnShow = [this] { dbgItens->SetDataSet(&cdsItem); };
}

}  // namespace orv
