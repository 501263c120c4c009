// Database locations: a bare path (embedded engine) or "host:path" / "host/port:path" (server).
#pragma once

#include <string>
#include <string_view>

namespace orv::db {

struct Location {
  std::string host;  // empty: embedded engine
  std::string port;  // empty: the server's default
  std::string path;

  // "C:\data\main.fdb" and "/var/db/main.fdb" are bare paths; "srv:/db/x.fdb", "srv/3050:C:\x.fdb" name a server.
  static Location Parse(std::string_view text);
  bool IsEmbedded() const { return host.empty(); }
  // The text the Firebird client library takes.
  std::string ConnectionString() const;
};

}  // namespace orv::db
