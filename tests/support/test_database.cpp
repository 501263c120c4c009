#include "tests/support/test_database.h"
#include "tests/support/linhas_banco.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>

namespace orv::test {

namespace {

// Running every schema script takes seconds; an embedded database is a closed file, so each kind is
// made once per test process and copied for every fresh database.
const std::filesystem::path& Modelo(schema::DatabaseKind kind, bool demo_data) {
  static std::mutex mutex;
  static const auto pasta = std::make_unique<TempDir>("orvmodelo");
  static std::map<std::pair<schema::DatabaseKind, bool>, std::filesystem::path> modelos;
  std::lock_guard lock(mutex);
  auto [it, novo] = modelos.try_emplace({kind, demo_data});
  if (novo) {
    try {
      const auto arquivo = pasta->path() / ("modelo" + std::to_string(modelos.size()) + ".fdb");
      db::ConnectOptions o;
      o.location = arquivo.string();
      o.user = "SYSDBA";
      schema::CreateDatabase(o, kind, demo_data);
      // A test's database lives as long as its process: waiting for the disk on every page write
      // only makes the suites slow.
      db::Attachment::SetForcedWrites(o, false);
      it->second = arquivo;
    } catch (...) {
      modelos.erase(it);
      throw;
    }
  }
  return it->second;
}

}  // namespace

TestDatabase::TestDatabase(schema::DatabaseKind kind, bool demo_data) : dir_(std::make_unique<TempDir>("orvdb")) {
  const auto arquivo = dir_->path() / "test.fdb";
  std::filesystem::copy_file(Modelo(kind, demo_data), arquivo);
  options_.location = arquivo.string();
  options_.user = "SYSDBA";
  keeper_ = Open();
}

TestDatabase::TestDatabase(ServerTag, const db::ConnectOptions& server, schema::DatabaseKind kind, bool demo_data,
                           bool billing_demo)
    : dir_(std::make_unique<TempDir>("orvsrv")) {
  // The server runs as its own user: the folder must be writable by it.
  ::chmod(dir_->path().c_str(), 0777);
  options_ = server;
  options_.location = server.location + ":" + (dir_->path() / "test.fdb").string();
  schema::CreateDatabase(options_, kind, demo_data, billing_demo);
  db::Attachment::SetForcedWrites(options_, false);
}

std::unique_ptr<TestDatabase> TestDatabase::OnServer(schema::DatabaseKind kind, bool demo_data, bool billing_demo) {
  auto server = ServerOptions();
  if (!server) return nullptr;
  return std::unique_ptr<TestDatabase>(new TestDatabase(ServerTag{}, *server, kind, demo_data, billing_demo));
}

TestDatabase::~TestDatabase() {
  keeper_.reset();
  try {
    auto att = db::Attachment::Open(options_);
    att->DropDatabase();
  } catch (...) {
    // The folder goes anyway.
  }
}

int64_t ConnectionId(db::Attachment& att) {
  auto tx = att.Start();
  auto stmt = att.PrepareOnce(*tx, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
  stmt->Open(*tx);
  stmt->Fetch();
  int64_t id = stmt->GetInt(0);
  stmt->Close();
  tx->Commit();
  return id;
}

std::optional<db::ConnectOptions> ServerOptions() {
  const char* server = std::getenv("ORVALUNE_FB_SERVER");
  if (!server || !*server) return std::nullopt;
  db::ConnectOptions o;
  o.location = server;
  const char* user = std::getenv("ORVALUNE_FB_SERVER_USER");
  o.user = user && *user ? user : "SYSDBA";
  if (const char* pw = std::getenv("ORVALUNE_FB_SERVER_PASSWORD"); pw && *pw) {
    o.password = pw;
  } else if (const char* file = std::getenv("ORVALUNE_FB_SERVER_PASSWORD_FILE"); file && *file) {
    std::ifstream in(file);
    std::string line;
    static const std::regex re(R"re(^\s*ISC_PASSWORD\s*=\s*"?([^"]*)"?\s*$)re");
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_match(line, m, re)) o.password = m[1];
  }
  return o;
}

std::vector<std::string> LinhasDe(const TestDatabase& banco, const std::string& sql) {
  auto att = banco.Open();
  auto tx = att->Start();
  auto st = att->Prepare(*tx, sql);
  st->Open(*tx);
  std::vector<std::string> out;
  while (st->Fetch()) {
    std::string linha;
    for (size_t i = 0; i < st->ColumnCount(); ++i) linha += (i ? "|" : "") + (st->IsNull(i) ? "" : st->GetText(i));
    out.push_back(linha);
  }
  return out;
}

}  // namespace orv::test
