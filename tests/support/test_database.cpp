#include "tests/support/test_database.h"
#include "tests/support/linhas_banco.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>

namespace orv::test {

namespace {

void CriaModelo(const std::filesystem::path& arquivo, schema::DatabaseKind kind, bool demo_data) {
  db::ConnectOptions o;
  o.location = arquivo.string();
  o.user = "SYSDBA";
  // A test's database lives as long as its process: waiting for the disk on every page write
  // only makes the suites slow.
  schema::CreateDatabase(o, kind, demo_data, false, false);
}

// The scripts a model is made of, as a name: a model of other scripts is never taken.
std::string NomeModelo(schema::DatabaseKind kind, bool demo_data) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  const auto mistura = [&](std::string_view texto) {
    for (unsigned char c : texto) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  auto scripts = schema::Scripts(kind);
  if (kind == schema::DatabaseKind::Main && demo_data)
    for (const auto& script : schema::DemoScripts()) scripts.push_back(script);
  for (const auto& [nome, texto] : scripts) {
    mistura(nome);
    mistura(texto);
  }
  char nome[64];
  std::snprintf(nome, sizeof nome, "modelo-%d-%d-%016llx.fdb", static_cast<int>(kind), demo_data ? 1 : 0,
                static_cast<unsigned long long>(h));
  return nome;
}

// The model in the folder the test programs of a run share (ORVALUNE_MODELOS): made by the first
// program that needs it, under a lock, and given its name only when whole.
std::filesystem::path ModeloCompartilhado(const std::filesystem::path& pasta, schema::DatabaseKind kind,
                                          bool demo_data) {
  const std::string nome = NomeModelo(kind, demo_data);
  const auto arquivo = pasta / nome;
  if (std::filesystem::exists(arquivo)) return arquivo;
  std::filesystem::create_directories(pasta);
  const int trava = ::open((pasta / (nome + ".trava")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  if (trava < 0) throw std::runtime_error("não foi possível travar o modelo " + arquivo.string());
  try {
    ::flock(trava, LOCK_EX);
    if (!std::filesystem::exists(arquivo)) {
      const auto provisorio = pasta / (nome + "." + std::to_string(::getpid()));
      std::filesystem::remove(provisorio);
      CriaModelo(provisorio, kind, demo_data);
      std::filesystem::rename(provisorio, arquivo);
    }
  } catch (...) {
    ::close(trava);
    throw;
  }
  ::close(trava);
  return arquivo;
}

// Running every schema script takes a second or more; an embedded database is a closed file, so each
// kind is made once (per run of the test programs, or else per process) and copied for every fresh
// database.
const std::filesystem::path& Modelo(schema::DatabaseKind kind, bool demo_data) {
  static std::mutex mutex;
  static std::unique_ptr<TempDir> pasta;
  static std::map<std::pair<schema::DatabaseKind, bool>, std::filesystem::path> modelos;
  std::lock_guard lock(mutex);
  auto [it, novo] = modelos.try_emplace({kind, demo_data});
  if (novo) {
    try {
      if (const char* compartilhada = std::getenv("ORVALUNE_MODELOS"); compartilhada && *compartilhada) {
        it->second = ModeloCompartilhado(compartilhada, kind, demo_data);
      } else {
        if (!pasta) pasta = std::make_unique<TempDir>("orvmodelo");
        it->second = pasta->path() / ("modelo" + std::to_string(modelos.size()) + ".fdb");
        CriaModelo(it->second, kind, demo_data);
      }
    } catch (...) {
      modelos.erase(it);
      throw;
    }
  }
  return it->second;
}

}  // namespace

// The kept attachment, while it is not lent; `mantida` false once the database lets it go.
struct GuardaConexao {
  std::mutex mutex;
  std::unique_ptr<db::Attachment> livre;
  bool mantida = true;
};

void TestDatabase::Devolucao::operator()(db::Attachment* att) const {
  std::unique_ptr<db::Attachment> devolvida(att);
  if (!guarda) return;
  std::lock_guard lock(guarda->mutex);
  if (!guarda->mantida || guarda->livre) return;
  devolvida->ClearStatementCache();
  devolvida->SetStatementCacheLimit(db::Attachment::kStatementCacheLimit);
  guarda->livre = std::move(devolvida);
}

TestDatabase::Conexao TestDatabase::Open() const {
  {
    std::lock_guard lock(guarda_->mutex);
    if (guarda_->livre) return Conexao(guarda_->livre.release(), Devolucao{guarda_});
  }
  return Conexao(db::Attachment::Open(options_).release(), Devolucao{guarda_});
}

void TestDatabase::ReleaseKeeper() {
  std::unique_ptr<db::Attachment> livre;
  std::lock_guard lock(guarda_->mutex);
  guarda_->mantida = false;
  livre = std::move(guarda_->livre);
}

TestDatabase::TestDatabase(schema::DatabaseKind kind, bool demo_data)
    : dir_(std::make_unique<TempDir>("orvdb")), guarda_(std::make_shared<GuardaConexao>()) {
  const auto arquivo = dir_->path() / "test.fdb";
  std::filesystem::copy_file(Modelo(kind, demo_data), arquivo);
  options_.location = arquivo.string();
  options_.user = "SYSDBA";
  guarda_->livre = db::Attachment::Open(options_);
}

TestDatabase::TestDatabase(ServerTag, const db::ConnectOptions& server, schema::DatabaseKind kind, bool demo_data,
                           bool billing_demo)
    : dir_(std::make_unique<TempDir>("orvsrv")), guarda_(std::make_shared<GuardaConexao>()) {
  // The server runs as its own user: the folder must be writable by it.
  ::chmod(dir_->path().c_str(), 0777);
  options_ = server;
  options_.location = server.location + ":" + (dir_->path() / "test.fdb").string();
  schema::CreateDatabase(options_, kind, demo_data, billing_demo, false);
  // The server keeps the database open by itself: every Open() is a new attachment, as a client's.
  guarda_->mantida = false;
}

std::unique_ptr<TestDatabase> TestDatabase::OnServer(schema::DatabaseKind kind, bool demo_data, bool billing_demo) {
  auto server = ServerOptions();
  if (!server) return nullptr;
  return std::unique_ptr<TestDatabase>(new TestDatabase(ServerTag{}, *server, kind, demo_data, billing_demo));
}

TestDatabase::~TestDatabase() {
  ReleaseKeeper();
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
