#include "platform/db/location.h"

#include "platform/base/text.h"

#include <cctype>

namespace orv::db {

Location Location::Parse(std::string_view raw) {
  std::string text = Trim(raw);
  Location loc;
  size_t colon = text.find(':');
  // No colon, a drive letter ("C:\..."), or a path that starts with a separator: a local file.
  if (colon == std::string::npos || colon == 0 || text[0] == '/' || text[0] == '\\' ||
      (colon == 1 && std::isalpha(static_cast<unsigned char>(text[0])))) {
    loc.path = text;
    return loc;
  }
  std::string server = text.substr(0, colon);
  loc.path = text.substr(colon + 1);
  size_t slash = server.find('/');
  if (slash != std::string::npos) {
    loc.host = server.substr(0, slash);
    loc.port = server.substr(slash + 1);
  } else {
    loc.host = server;
  }
  return loc;
}

std::string Location::ConnectionString() const {
  if (IsEmbedded()) return path;
  return host + (port.empty() ? "" : "/" + port) + ":" + path;
}

}  // namespace orv::db
