/*
 * Turns the text of server settings into typed values, trimming it first. An empty text falls back
 * to the default, and one that cannot be read throws std::invalid_argument with a message for the
 * user. The numeric settings share one check for digits and range, and each caller adds its own
 * upper limit and default.
 */
#include "platform/web/settings.h"

#include "platform/base/text.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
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
    // For "[::1]:8080" the bracket closes at 4, so the host is "::1" and the port is read from
    // position 6. The colons inside the brackets are never taken for the port's.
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
    // The length is tested before std::stoi runs, so a long row of digits is refused here instead
    // of overflowing the conversion.
    if (!std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        port.size() > 5 || std::stoi(port) > 65535) {
      throw std::invalid_argument("Porta do servidor inválida: " + port);
    }
    addr.port = static_cast<unsigned short>(std::stoi(port));
  }
  return addr;
}

namespace {

// A whole number from 1 to `max`; nullopt for an empty text. `what` opens the message of a bad one.
std::optional<unsigned long long> PositiveSetting(const std::string& raw, unsigned long long max, const char* what) {
  std::string text = Trim(raw);
  if (text.empty()) return std::nullopt;
  // Ten digits at most keep std::stoull within range. Signs, spaces inside and decimal points are
  // refused as non-digits.
  bool digits = text.size() <= 10 &&
                std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (!digits || std::stoull(text) == 0 || std::stoull(text) > max) {
    throw std::invalid_argument(std::string(what) + " inválido: " + text);
  }
  return std::stoull(text);
}

}  // namespace

size_t ParseMaxMessage(const std::string& raw) {
  auto n = PositiveSetting(raw, std::numeric_limits<size_t>::max(), "Tamanho máximo de mensagem");
  return n ? static_cast<size_t>(*n) : kDefaultMaxMessage;
}

int ParseMaxSessions(const std::string& raw) {
  auto n = PositiveSetting(raw, std::numeric_limits<int>::max(), "Número máximo de sessões");
  return n ? static_cast<int>(*n) : kDefaultMaxSessions;
}

std::chrono::milliseconds ParseReconnectGrace(const std::string& raw) {
  auto n = PositiveSetting(raw, std::numeric_limits<int>::max(), "Espera pela reconexão");
  // The number is in seconds and is converted on return: "90" gives 90000 milliseconds.
  return n ? std::chrono::seconds(*n) : std::chrono::milliseconds(kDefaultReconnectGrace);
}

}  // namespace orv::web
