// The module's own settings file (data/orvalune.ini unless ORVALUNE_CONFIG names another):
// database locations and credentials, listen address, allowed locations of each database and keys.
#pragma once

#include <cstdint>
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
  // Shared with the suite's tools, no defaults: the password of layout packages (pacote_layout), the
  // key of the report tool's argument (relatorios) and of the conversion tool's (conversor).
  std::string senha_pacote_layout;
  std::string chave_relatorios;
  std::string chave_conversor;
  // The user-password scrambler's key (senha_usuarios), no default: unset, no password is deciphered.
  std::string chave_senha_usuarios;

  // [servidor]
  std::string endereco = "127.0.0.1:8080";
  std::string mensagem_maxima;  // bytes a tab's message may hold; empty for the web layer's default
  std::string sessoes_maximas;   // sessions open at a time; empty for the web layer's default
  std::string espera_reconexao;  // seconds a session waits for its tab to come back; empty for the default
  // Hours a launcher record's SESSAO time admits a session for (a record without a readable time is admitted).
  int validade_registro_horas = 12;
  // Bytes an uploaded archive may unpack to (kDescompactadoMaximo of shell/u_arquivos.h).
  uint64_t descompactado_maximo = 209715200;

  // [servicos]: the national health card service's scheme, host and port (the path is fixed; empty:
  // not configured), its time limit in seconds, and a file of extra trusted authorities (PEM) for
  // the outgoing calls besides the system's.
  std::string cadsus_endereco;
  int cadsus_tempo_limite = 20;
  // The card service reached with the institution's certificate (empty: cadsus_endereco) and the
  // authentication service that gives its token; scheme, host and port, the paths are fixed.
  std::string cadsus_certificado_endereco;
  std::string autenticacao_endereco;
  // The postal-code service's base address, ending in "/" (empty: not configured), and its time limit.
  std::string cep_endereco;
  int cep_tempo_limite = 10;
  std::string ca_arquivo;
  // The document-flow service (scheme, host and port; empty: not integrated), its web inbox and the
  // time limit of each call in seconds.
  std::string fluxo_endereco;
  std::string fluxo_portal;
  int fluxo_tempo_limite = 900;
  // The maker's download server ("http://host:port") offering the layout tool; empty hides the link.
  std::string servidor_downloads;

  // [tiss] codificacao_hash: the bytes the TISS message hash is taken over, "UTF-8" (the published
  // vectors) or "ISO-8859-1" (for an operator whose validator expects it); Carregar refuses any other.
  std::string tiss_codificacao_hash = "UTF-8";
  // [modulos]: the suite's module codes that the button rights look for in an option name, in the
  // order they are tried (codigos, separated by ";").
  std::vector<std::string> modulos = {"OVLU"};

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
