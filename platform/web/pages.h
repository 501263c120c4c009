// The HTML the server itself answers with: the page that loads the client, the status page, and the
// page shown when no session can be started.
#pragma once

#include <chrono>
#include <string>

namespace orv::web {

struct StartPageInfo {
  std::string title;
  std::string stamp;       // "?v=" of the module's own style sheet and script
  std::string session_id;
  std::chrono::milliseconds request_timeout{30000};
  size_t max_message = 0;  // bytes the server reads in one message from the tab; 0 for no limit
};

// Loads the module's own style sheets and script with "?v=" + stamp and the browser libraries without.
std::string StartPage(const StartPageInfo& info);
std::string UnavailablePage(const std::string& title);
// A page that only says `text`.
std::string NoticePage(const std::string& title, const std::string& text);

struct ServerStatus {
  std::string title;
  std::string stamp;
  std::string started;  // "dd/mm/yyyy hh:mm:ss"
  size_t sessions = 0;
  size_t connections = 0;
};
std::string StatusPage(const ServerStatus& status);

// `text` with &, <, >, " and ' replaced by entities.
std::string HtmlEscape(const std::string& text);

}  // namespace orv::web
