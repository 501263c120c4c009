#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/commands.h"
#include "platform/base/ini_file.h"
#include "platform/db/location.h"
#include "schema/schema.h"
#include "shell/u_configuracao.h"

namespace orv::app {
namespace {

// A package password of the layout tool's form: 14 lower-case letters, drawn from the system's source
// of randomness (each installation its own; never one built in).
std::string NovaSenhaPacote() {
  std::random_device fonte;
  std::uniform_int_distribution<int> letra(0, 25);
  std::string senha;
  for (int i = 0; i < 14; ++i) senha += static_cast<char>('a' + letra(fonte));
  return senha;
}

}  // namespace

// Creates the embedded default: the settings and the four databases, the main one with demo data.
int CmdInit(const Args& args) {
  bool if_missing = false;
  for (const auto& a : args) {
    if (a == "--if-missing")
      if_missing = true;
    else {
      std::fprintf(stderr, "opção desconhecida: %s\n", a.c_str());
      return 2;
    }
  }
  namespace fs = std::filesystem;
  fs::path arquivo = Configuracao::ArquivoPadrao();
  Configuracao config;
  if (fs::exists(arquivo)) {
    config = Configuracao::Carregar(arquivo);
    // Layout packages need a password: a settings file without one gets its own, its other lines (the
    // site's comments among them) as they stand.
    if (config.senha_pacote_layout.empty())
      IniFile::WriteStringInFile(config.arquivo, "chaves", "pacote_layout", NovaSenhaPacote());
  } else {
    fs::create_directories(arquivo.parent_path());
    config = Configuracao::EmbutidaEm(arquivo.parent_path());
    config.arquivo = fs::absolute(arquivo);
    config.senha_pacote_layout = NovaSenhaPacote();
    config.Gravar();
  }

  struct Banco {
    const char* nome;
    db::ConnectOptions opcoes;
    schema::DatabaseKind tipo;
  };
  const Banco bancos[] = {
      {"principal", config.Principal(), schema::DatabaseKind::Main},
      {"log", config.Log(), schema::DatabaseKind::Log},
      {"fotos", config.Fotos(), schema::DatabaseKind::Photo},
      {"relatórios", config.Relatorios(), schema::DatabaseKind::Report},
  };
  int criados = 0;
  for (const auto& b : bancos) {
    db::Location loc = db::Location::Parse(b.opcoes.location);
    bool existe = loc.IsEmbedded() && fs::exists(loc.path);
    if (existe) {
      if (!if_missing) {
        std::fprintf(stderr, "o banco %s já existe em %s\n", b.nome, loc.path.c_str());
        return 1;
      }
      continue;
    }
    if (!loc.IsEmbedded() && if_missing) continue;  // a server database is never created on a guess
    std::printf("Criando o banco %s em %s...\n", b.nome, b.opcoes.location.c_str());
    const bool principal = b.tipo == schema::DatabaseKind::Main;
    schema::CreateDatabase(b.opcoes, b.tipo, principal, principal);
    ++criados;
  }
  if (criados == 0) std::printf("Bancos já existentes; nada a criar.\n");
  return 0;
}

}  // namespace orv::app
