// Fresh Firebird databases for tests: embedded files in a temporary folder, or databases on the
// local Firebird server when the test run provides one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/db/firebird.h"
#include "schema/schema.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

struct GuardaConexao;

// One database created from schema/ (with the demo data for the main database when asked),
// dropped with the object.
class TestDatabase {
 public:
  explicit TestDatabase(schema::DatabaseKind kind = schema::DatabaseKind::Main, bool demo_data = false);
  // A database on the local server (ORVALUNE_FB_SERVER); nullptr when no server is configured. With
  // `billing_demo`, the main database also holds the billing demo `orvalune init` writes.
  static std::unique_ptr<TestDatabase> OnServer(schema::DatabaseKind kind = schema::DatabaseKind::Main,
                                                bool demo_data = false, bool billing_demo = false);
  ~TestDatabase();

  // Gives an attachment back to the database that lent it when its handle goes.
  struct Devolucao {
    std::shared_ptr<GuardaConexao> guarda;
    void operator()(db::Attachment* att) const;
  };
  using Conexao = std::unique_ptr<db::Attachment, Devolucao>;

  const db::ConnectOptions& options() const { return options_; }
  // An attachment of the test's own: the kept one while no other handle holds it (opening one costs
  // milliseconds of the engine's time, a statement a few microseconds), a new one otherwise. The kept
  // one comes back without prepared statements, as a new one would be.
  Conexao Open() const;
  // Lets the database close with its last attachment, as a program's does: for a test that counts the
  // attachments, or that hands the file to another process (an embedded database is one process's).
  // From then on every Open() is a new attachment, closed with its handle.
  void ReleaseKeeper();

 private:
  struct ServerTag {};
  TestDatabase(ServerTag, const db::ConnectOptions& server, schema::DatabaseKind kind, bool demo_data,
               bool billing_demo);
  std::unique_ptr<TempDir> dir_;
  db::ConnectOptions options_;
  // Holds the kept attachment while the object lives: an embedded database without attachments is shut
  // down, and every later attachment would start it again (its threads and page cache).
  std::shared_ptr<GuardaConexao> guarda_;
};

// The server's number of `att` (CURRENT_CONNECTION), read in a transaction of its own.
int64_t ConnectionId(db::Attachment& att);

// Connection to the local server for tests, from ORVALUNE_FB_SERVER ("host/port"),
// ORVALUNE_FB_SERVER_USER and the password file ORVALUNE_FB_SERVER_PASSWORD_FILE; nullopt when unset.
std::optional<db::ConnectOptions> ServerOptions();

}  // namespace orv::test
