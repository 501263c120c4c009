// The module's own settings file (data/orvalune.ini unless ORVALUNE_CONFIG names another):
// database locations and credentials, listen address, allowed locations of each database and keys.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/firebird.h"
#include "platform/base/ini_file.h"

namespace orv {

struct Configuracao {
  std::filesystem::path arquivo;  // the settings file itself
  std::filesystem::path pasta;    // its folder: files folder of the module (Config.ini, cache)

  // [bancos]
  std::string banco;       // main database location
  std::string banco_log;   // log database
  std::string banco_fotos; // photo database
  std::string usuario = "FSCXOBT8";  // database user of the main and photo databases
  std::string senha;                 // its password
  std::string usuario_log = "SYSDBA";
  std::string senha_log;  // password of the log and report-server databases
  int espera_bloqueio = 10;  // seconds a transaction waits for a locked record
  int bloco_id = 1;          // numbers GeraID reserves at once inside a transaction, at least
  // Locations a launcher record may name for each database besides the configured one
  // (locais_principal, locais_log, locais_fotos). The older single list locais_permitidos counts
  // for the main database.
  std::vector<std::string> locais_principal;
  std::vector<std::string> locais_log;
  std::vector<std::string> locais_fotos;

  // [chaves]: the launcher's key (the one the suite's main module scrambles the user record with)
  // and the general key.
  std::string chave_launcher = "VANTAREL";
  std::string chave_geral = "#$%&";

  // [servidor]
  std::string endereco = "127.0.0.1:8080";
  std::string mensagem_maxima;  // bytes a tab's message may hold; empty for the web layer's default

  // The report server's database, from Config.ini section ConREP key DataBase.
  std::string banco_relatorios;
  std::string usuario_relatorios = "SYSDBA";

  db::ConnectOptions Principal() const;
  db::ConnectOptions Log() const;
  db::ConnectOptions Fotos() const;
  db::ConnectOptions Relatorios() const;

  // Reads the settings file and the Config.ini beside it; missing keys keep their defaults.
  static Configuracao Carregar(const std::filesystem::path& arquivo);
  // ORVALUNE_CONFIG, or data/orvalune.ini under the current folder.
  static std::filesystem::path ArquivoPadrao();
  // Writes the settings of an embedded installation in `pasta` (orvalune.ini and Config.ini).
  static Configuracao EmbutidaEm(const std::filesystem::path& pasta);
  void Gravar() const;
};

}  // namespace orv
