#include "platform/web/settings.h"

#include "platform/base/text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace orv::web {

ListenAddress ParseListenAddress(const std::string& raw) {
  std::string text = Trim(raw);
  ListenAddress addr;
  if (text.empty()) return addr;
  std::string host = text, port;
  if (text.front() == '[') {  // [::1]:8080
    size_t close = text.find(']');
    if (close == std::string::npos) throw std::invalid_argument("Endereço do servidor inválido: " + text);
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') throw std::invalid_argument("Endereço do servidor inválido: " + text);
      port = text.substr(close + 2);
    }
  } else if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (!host.empty()) addr.host = host;
  if (!port.empty()) {
    if (!std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        port.size() > 5 || std::stoi(port) > 65535) {
      throw std::invalid_argument("Porta do servidor inválida: " + port);
    }
    addr.port = static_cast<unsigned short>(std::stoi(port));
  }
  return addr;
}

size_t ParseMaxMessage(const std::string& raw) {
  std::string text = Trim(raw);
  if (text.empty()) return kDefaultMaxMessage;
  bool digits = text.size() <= 10 &&
                std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (!digits || std::stoull(text) == 0) throw std::invalid_argument("Tamanho máximo de mensagem inválido: " + text);
  return static_cast<size_t>(std::stoull(text));
}

}  // namespace orv::web
