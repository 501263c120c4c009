/*
 * Builds the server's own HTML pages as strings, with no template files. StartPage hands the
 * client its settings as a JSON object in an inline script and then loads the scripts that use it;
 * the notice and status pages are plain markup without scripts. Titles and message texts pass
 * through HtmlEscape on their way into the markup, while the settings are escaped by JsonOut and
 * then adapted to the script element.
 */
#include "platform/web/pages.h"

#include "platform/web/json_out.h"
#include "platform/web/session.h"

namespace orv::web {

// Reads the input once, character by character, so the ampersand of an entity just written is not
// escaped again: "<b>" becomes "&lt;b&gt;". With both quote marks replaced, the result also fits
// inside a quoted attribute.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string StartPage(const StartPageInfo& info) {
  // A new stamp changes the addresses of the module's own files, so the browser does not reuse
  // cached copies of the old ones.
  const std::string v = "?v=" + info.stamp;
  JsonOut config;
  // The cast of max_message is needed: a size_t converts equally well to int, int64_t and bool,
  // which would leave the Field call ambiguous.
  config.Obj()
      .Field("sid", info.session_id)
      .Field("timeout", static_cast<int64_t>(info.request_timeout.count()))
      .Field("loading", kTextoCarregando)
      .Field("unavailable", kTextoServidorInativo)
      .Field("invalid", kTextoSessaoInvalida)
      .Field("maxmsg", static_cast<int64_t>(info.max_message))
      .Field("toolong", kTextoGrandeDemais)
      .EndObj();
  // "</" cannot appear in the JSON's strings unescaped inside a script element.
  std::string cfg = config.Take();
  // An HTML parser ends the script at "</script" even inside a string literal. JSON and JavaScript
  // read "\/" as "/", so the client still gets the same text. The search resumes at the replaced
  // spot, where "<\/" no longer matches.
  for (size_t p = 0; (p = cfg.find("</", p)) != std::string::npos;) cfg.replace(p, 2, "<\\/");
  // Order matters: classic scripts run as the page is parsed and module scripts after it, so
  // ORV_CONFIG and the libraries exist before the module's own scripts start.
  return "<!doctype html>\n"
         "<html lang=\"pt-BR\">\n"
         "<head>\n"
         "  <meta charset=\"utf-8\">\n"
         "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "  <title>" + HtmlEscape(info.title) + "</title>\n"
         "  <link rel=\"icon\" href=\"imgs/favicon.ico\">\n"
         "  <link rel=\"stylesheet\" href=\"js/lib/w3.css\">\n"
         "  <link rel=\"stylesheet\" href=\"js/lib/fa/css/all.min.css\">\n"
         "  <link rel=\"stylesheet\" href=\"css/orvalune.css" + v + "\">\n"
         "  <link rel=\"stylesheet\" href=\"js/lib/humane-libnotify.css\">\n"
         "</head>\n"
         "<body>\n"
         "  <div id=\"orv-loading\" class=\"orv-loading\">" + HtmlEscape(kTextoCarregando) + "</div>\n"
         "  <script>window.ORV_CONFIG = " + cfg + ";</script>\n"
         "  <script src=\"js/lib/inputmask.min.js\"></script>\n"
         "  <script src=\"js/lib/humane.min.js\"></script>\n"
         "  <script src=\"js/lib/echarts.min.js\"></script>\n"
         "  <script type=\"module\" src=\"js/grid.js" + v + "\"></script>\n"
         "  <script type=\"module\" src=\"js/dialogs.js" + v + "\"></script>\n"
         "  <script type=\"module\" src=\"js/menus.js" + v + "\"></script>\n"
         "  <script type=\"module\" src=\"js/webcam.js" + v + "\"></script>\n"
         "  <script type=\"module\" src=\"js/orvalune.js" + v + "\"></script>\n"
         "</body>\n"
         "</html>\n";
}

std::string UnavailablePage(const std::string& title) { return NoticePage(title, kTextoServidorInativo); }

std::string NoticePage(const std::string& title, const std::string& text) {
  return "<!doctype html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
         "</title></head><body><p>" + HtmlEscape(text) + "</p></body></html>\n";
}

std::string StatusPage(const ServerStatus& s) {
  return "<!doctype html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(s.title) +
         " - situação</title></head><body>\n<h1>" + HtmlEscape(s.title) + "</h1>\n<table>\n"
         "<tr><th>Iniciado em</th><td>" + HtmlEscape(s.started) + "</td></tr>\n"
         "<tr><th>Carimbo</th><td>" + HtmlEscape(s.stamp) + "</td></tr>\n"
         "<tr><th>Sessões</th><td id=\"sessoes\">" + std::to_string(s.sessions) + "</td></tr>\n"
         "<tr><th>Conexões</th><td>" + std::to_string(s.connections) + "</td></tr>\n"
         "</table>\n</body></html>\n";
}

}  // namespace orv::web
