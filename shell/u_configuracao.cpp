/*
 * Loads the module's settings from an INI file into a Configuracao, derives the database
 * connection options from it and writes settings back. Carregar starts from the defaults in the
 * struct, lets the keys it finds replace them, and throws std::runtime_error when the unpacking
 * limit or the TISS encoding is not usable. The report server's database location lives apart, in
 * the Config.ini of the same folder, so Carregar and Gravar both open two files. EmbutidaEm builds
 * an object for a given folder without writing anything; Gravar then puts it on disk.
 */
#include "shell/u_configuracao.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <sstream>
#include <utility>

#include "platform/base/text.h"

namespace orv {
namespace {

// Items are trimmed and blank ones dropped: " a ;; b;" gives "a" and "b", and an empty text gives
// an empty list. Order is kept, which matters for the module codes because they are tried in turn.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ';')) {
    if (!IsBlank(item)) out.push_back(Trim(item));
  }
  return out;
}

// Sets location and login only; the other options keep the defaults of ConnectOptions, and
// espera_bloqueio is not carried over here.
db::ConnectOptions Options(const std::string& location, const std::string& user, const std::string& password) {
  db::ConnectOptions o;
  o.location = location;
  o.user = user;
  o.password = password;
  return o;
}

}  // namespace

db::ConnectOptions Configuracao::Principal() const { return Options(banco, usuario, senha); }
db::ConnectOptions Configuracao::Log() const { return Options(banco_log, usuario_log, senha_log); }
// The photo database shares the main database's login, so a change of usuario or senha reaches
// both.
db::ConnectOptions Configuracao::Fotos() const { return Options(banco_fotos, usuario, senha); }
// The report server has its own user but takes the log database's password: changing senha_log
// changes this connection too.
db::ConnectOptions Configuracao::Relatorios() const {
  return Options(banco_relatorios, usuario_relatorios, senha_log);
}

std::filesystem::path Configuracao::ArquivoPadrao() {
  // A variable that is set but empty counts as unset. The fallback follows the current folder at
  // the time of the call.
  if (const char* env = std::getenv("ORVALUNE_CONFIG"); env && *env) return env;
  return std::filesystem::current_path() / "data" / "orvalune.ini";
}

Configuracao Configuracao::Carregar(const std::filesystem::path& arquivo) {
  Configuracao c;
  // Made absolute before the folder is taken: the parent of a bare "orvalune.ini" would be an
  // empty path, and a later change of current folder would move both paths.
  c.arquivo = std::filesystem::absolute(arquivo);
  c.pasta = c.arquivo.parent_path();
  IniFile ini(c.arquivo);
  // The field's present value is passed as the fallback, which is how a default from the struct
  // survives a missing key.
  c.banco = ini.ReadString("bancos", "principal", c.banco);
  c.banco_log = ini.ReadString("bancos", "log", c.banco_log);
  c.banco_fotos = ini.ReadString("bancos", "fotos", c.banco_fotos);
  c.usuario = ini.ReadString("bancos", "usuario", c.usuario);
  c.senha = ini.ReadString("bancos", "senha", c.senha);
  c.usuario_log = ini.ReadString("bancos", "usuario_log", c.usuario_log);
  c.senha_log = ini.ReadString("bancos", "senha_log", c.senha_log);
  c.espera_bloqueio = ini.ReadInteger("bancos", "espera_bloqueio", c.espera_bloqueio);
  // Zero and negative settings become 1, so a block of numbers is never empty.
  c.bloco_id = std::max(1, ini.ReadInteger("bancos", "bloco_id", c.bloco_id));
  c.locais_principal = SplitList(ini.ReadString("bancos", "locais_principal", ""));
  // The older list is appended, not used as a replacement: a file with both keys admits the
  // locations of both.
  for (auto& l : SplitList(ini.ReadString("bancos", "locais_permitidos", ""))) c.locais_principal.push_back(std::move(l));
  c.locais_log = SplitList(ini.ReadString("bancos", "locais_log", ""));
  c.locais_fotos = SplitList(ini.ReadString("bancos", "locais_fotos", ""));
  c.endereco = ini.ReadString("servidor", "endereco", c.endereco);
  // This limit and the next two stay as text, since empty has a meaning of its own that a number
  // could not show.
  c.mensagem_maxima = ini.ReadString("servidor", "mensagem_maxima", "");
  c.sessoes_maximas = ini.ReadString("servidor", "sessoes_maximas", "");
  c.espera_reconexao = ini.ReadString("servidor", "espera_reconexao", "");
  c.validade_registro_horas = ini.ReadInteger("servidor", "validade_registro_horas", c.validade_registro_horas);
  // A blank value keeps the default limit. Otherwise the whole text must be a plain number:
  // "200MB" stops at the "M" and is refused, as are "-1" and a number too large for 64 bits, so a
  // mistyped limit stops the loading instead of being half read.
  if (std::string maximo = Trim(ini.ReadString("servidor", "descompactado_maximo", "")); !maximo.empty()) {
    auto [fim, erro] = std::from_chars(maximo.data(), maximo.data() + maximo.size(), c.descompactado_maximo);
    if (erro != std::errc() || fim != maximo.data() + maximo.size())
      throw std::runtime_error(c.arquivo.string() + ": [servidor] descompactado_maximo \"" + maximo +
                               "\" não é um número de bytes");
  }
  c.chave_launcher = ini.ReadString("chaves", "launcher", c.chave_launcher);
  c.chave_geral = ini.ReadString("chaves", "geral", c.chave_geral);
  c.senha_pacote_layout = ini.ReadString("chaves", "pacote_layout", "");
  c.chave_relatorios = ini.ReadString("chaves", "relatorios", "");
  c.chave_conversor = ini.ReadString("chaves", "conversor", "");
  c.chave_senha_usuarios = ini.ReadString("chaves", "senha_usuarios", "");
  c.cadsus_endereco = ini.ReadString("servicos", "cadsus_endereco", "");
  c.cadsus_tempo_limite = ini.ReadInteger("servicos", "cadsus_tempo_limite", c.cadsus_tempo_limite);
  c.cadsus_certificado_endereco = ini.ReadString("servicos", "cadsus_certificado_endereco", "");
  c.autenticacao_endereco = ini.ReadString("servicos", "autenticacao_endereco", "");
  c.cep_endereco = ini.ReadString("servicos", "cep_endereco", "");
  c.cep_tempo_limite = ini.ReadInteger("servicos", "cep_tempo_limite", c.cep_tempo_limite);
  c.ca_arquivo = ini.ReadString("servicos", "ca_arquivo", "");
  // Trimmed so that a value of spaces counts as empty, which means not integrated.
  c.fluxo_endereco = Trim(ini.ReadString("servicos", "fluxo_endereco", ""));
  c.fluxo_portal = Trim(ini.ReadString("servicos", "fluxo_portal", ""));
  c.fluxo_tempo_limite = ini.ReadInteger("servicos", "fluxo_tempo_limite", c.fluxo_tempo_limite);
  c.tiss_codificacao_hash = Trim(ini.ReadString("tiss", "codificacao_hash", c.tiss_codificacao_hash));
  // The comparison is exact, so "utf-8" in lower case is refused. Failing here keeps a misspelt
  // encoding from showing up only later as wrong hashes.
  if (c.tiss_codificacao_hash != "UTF-8" && c.tiss_codificacao_hash != "ISO-8859-1")
    throw std::runtime_error(c.arquivo.string() + ": [tiss] codificacao_hash \"" + c.tiss_codificacao_hash +
                             "\" não é UTF-8 nem ISO-8859-1");
  // The default list is replaced only when at least one code remains after splitting; a value such
  // as " ; " leaves it in place.
  if (std::vector<std::string> modulos = SplitList(ini.ReadString("modulos", "codigos", "")); !modulos.empty())
    c.modulos = std::move(modulos);
  c.servidor_downloads = ini.ReadString("servicos", "servidor_downloads", "");

  // Looked up beside the settings file, hence after pasta is set. Only the report database's
  // location comes from here; its user is read from the main settings file.
  IniFile config_ini(c.pasta / "Config.ini");
  c.banco_relatorios = config_ini.ReadString("ConREP", "DataBase", "");
  c.usuario_relatorios = ini.ReadString("bancos", "usuario_relatorios", c.usuario_relatorios);
  return c;
}

// The four databases are placed side by side in the folder. Fields not set here, logins among
// them, keep the struct's defaults until the caller changes them.
Configuracao Configuracao::EmbutidaEm(const std::filesystem::path& pasta) {
  Configuracao c;
  c.pasta = std::filesystem::absolute(pasta);
  c.arquivo = c.pasta / "orvalune.ini";
  c.banco = (c.pasta / "principal.fdb").string();
  c.banco_log = (c.pasta / "log.fdb").string();
  c.banco_fotos = (c.pasta / "fotos.fdb").string();
  c.banco_relatorios = (c.pasta / "relatorios.fdb").string();
  return c;
}

// Needs arquivo and pasta, which Carregar and EmbutidaEm fill in; a default-constructed object has
// both empty.
void Configuracao::Gravar() const {
  IniFile ini(arquivo);
  ini.WriteString("bancos", "principal", banco);
  ini.WriteString("bancos", "log", banco_log);
  ini.WriteString("bancos", "fotos", banco_fotos);
  ini.WriteString("bancos", "usuario", usuario);
  ini.WriteString("bancos", "senha", senha);
  ini.WriteString("bancos", "usuario_log", usuario_log);
  ini.WriteString("bancos", "senha_log", senha_log);
  ini.WriteString("bancos", "espera_bloqueio", std::to_string(espera_bloqueio));
  ini.WriteString("bancos", "bloco_id", std::to_string(bloco_id));
  // The reverse of SplitList: "a" and "b" become "a;b", with no separator in front. An item that
  // itself held ";" would be read back as two.
  auto lista = [](const std::vector<std::string>& locais) {
    std::string texto;
    for (const auto& l : locais) texto += (texto.empty() ? "" : ";") + l;
    return texto;
  };
  // After Carregar this list also holds the locations of the older locais_permitidos key, so they
  // are written under the new name.
  ini.WriteString("bancos", "locais_principal", lista(locais_principal));
  ini.WriteString("bancos", "locais_log", lista(locais_log));
  ini.WriteString("bancos", "locais_fotos", lista(locais_fotos));
  ini.WriteString("servidor", "endereco", endereco);
  ini.WriteString("servidor", "mensagem_maxima", mensagem_maxima);
  ini.WriteString("servidor", "sessoes_maximas", sessoes_maximas);
  ini.WriteString("servidor", "espera_reconexao", espera_reconexao);
  ini.WriteString("servidor", "validade_registro_horas", std::to_string(validade_registro_horas));
  ini.WriteString("servidor", "descompactado_maximo", std::to_string(descompactado_maximo));
  ini.WriteString("chaves", "launcher", chave_launcher);
  ini.WriteString("chaves", "geral", chave_geral);
  ini.WriteString("tiss", "codificacao_hash", tiss_codificacao_hash);
  // These keys have no default, so an empty field is skipped rather than written as an empty
  // setting. The first pair spells out its type because the braces of the other two take theirs
  // from it.
  for (const auto& [chave, valor] : {std::pair<const char*, const std::string*>{"pacote_layout", &senha_pacote_layout},
                                     {"relatorios", &chave_relatorios},
                                     {"conversor", &chave_conversor}})
    if (!valor->empty()) ini.WriteString("chaves", chave, *valor);
  if (!servidor_downloads.empty()) ini.WriteString("servicos", "servidor_downloads", servidor_downloads);
  ini.Save();

  // The report database's location goes to the file and key from which Carregar reads it.
  IniFile config_ini(pasta / "Config.ini");
  config_ini.WriteString("ConREP", "DataBase", banco_relatorios);
  config_ini.Save();
}

}  // namespace orv
