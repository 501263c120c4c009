/*
 * Carries out each operation of the document-flow service as one or more HTTP calls and picks the
 * wanted members out of the JSON answers. Each operation builds its own request from the shared
 * configuration, so headers and parameters do not pass from one to another, but the token pair
 * behind config_.Tokens is common to them. Operations of several calls reuse one request, which
 * keeps its parameters until they are cleared. A refused call generally ends in 0, false or
 * nullopt, while a missing member raises.
 */
#include "admin/u_trevinus.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <ostream>
#include <stdexcept>

#include "platform/base/base64.h"

namespace orv {
namespace {

// The reference points into `j`, so the parsed answer must outlive its use; callers copy the value
// out with get().
const nlohmann::json& Membro(const nlohmann::json& j, const char* nome) {
  if (!j.is_object()) throw std::runtime_error("A resposta do Trevinus não é um objeto.");
  auto it = j.find(nome);
  if (it == j.end()) throw std::runtime_error(std::string("Membro \"") + nome + "\" ausente na resposta.");
  return *it;
}

// Takes a number sent either as 12 or as "12"; both give 12. Text that does not start with a
// number makes std::stoll throw.
int64_t Numero(const nlohmann::json& j, const char* nome) {
  const nlohmann::json& v = Membro(j, nome);
  if (v.is_string()) return std::stoll(v.get<std::string>());
  return v.get<int64_t>();
}

// The first element of the answer's "data", or nullptr when there is none.
const nlohmann::json* Primeiro(const nlohmann::json& j) {
  // The pointer refers into `j`, which is why callers hold the parsed answer in a named variable
  // while they read from it.
  if (!j.is_object() || !j.contains("data") || !j["data"].is_array() || j["data"].empty()) return nullptr;
  return &j["data"].front();
}

}  // namespace

std::string AssinaturaTrevinus(const std::string& chave, const std::string& texto) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha1(), chave.data(), static_cast<int>(chave.size()), reinterpret_cast<const unsigned char*>(texto.data()),
       texto.size(), md, &n);
  static const char* hex = "0123456789abcdef";
  std::string out;
  // High half of the byte first: 0xA7 gives 'a', then '7'. SHA-1 yields 20 bytes, hence 40 digits.
  for (unsigned int i = 0; i < n; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

// A refused call also gives 0, so the result alone does not tell it from an empty inbox.
int64_t TTrevinus::NaoLidas() {
  TTrevinusRequest r(config_);
  if (!r.Resource("/api/fluxo/inbox/unread").Get()) return 0;
  return Numero(r.JSONValue(), "count");
}

// Finds the photo's id in the access token's own payload, then fetches that file. Nothing is
// written to `destino` when the call is refused or the body is empty.
bool TTrevinus::Download(std::ostream& destino) {
  const std::string token = config_.Tokens ? config_.Tokens->AccessToken : "";
  const size_t p1 = token.find('.');
  // For "Bearer aaa.bbb.ccc" the dots are at 10 and 14, so the payload is the 3 characters from
  // 11, "bbb". The prefix holds no dot and stays in the first part. Without a second dot the
  // payload runs to the end.
  const size_t p2 = p1 == std::string::npos ? std::string::npos : token.find('.', p1 + 1);
  if (p1 == std::string::npos) throw std::runtime_error("Token de acesso sem conteúdo.");
  const auto payload = Base64DecodeAnyAlphabet(token.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1));
  if (!payload) throw std::runtime_error("Token de acesso ilegível.");
  const std::string foto = Membro(nlohmann::json::parse(*payload), "id_photo").get<std::string>();
  TTrevinusRequest r(config_);
  if (!r.Resource("/api/files/arquivos/" + foto + "/download").Get() || r.RawBytes().empty()) return false;
  destino.write(r.RawBytes().data(), static_cast<std::streamsize>(r.RawBytes().size()));
  // Moves the write position back to the start, so a later write by the caller would overwrite the
  // photo.
  destino.seekp(0);
  return true;
}

std::optional<nlohmann::json> TTrevinus::Fluxos(int64_t id) {
  TTrevinusRequest r(config_);
  if (!r.Resource("api/fluxo/fluxos").ResourceSuffix(std::to_string(id)).Get()) return std::nullopt;
  nlohmann::json j = r.JSONValue();
  if (!j.is_object()) throw std::runtime_error("A resposta do Trevinus não é um objeto.");
  return j;
}

int64_t TTrevinus::NovoFluxo(const nlohmann::json& fluxo) {
  TTrevinusRequest r(config_);
  if (!r.Resource("api/fluxo/fluxos").Body(fluxo).Post()) return 0;
  return Numero(r.JSONValue(), "id_fxo");
}

bool TTrevinus::Tramitar(int64_t fluxo, const nlohmann::json& tramite) {
  if (tramite.is_null()) throw std::runtime_error("Trâmite não instanciado");
  if (fluxo <= 0) throw std::runtime_error("Identificador de processo inválido");
  TTrevinusRequest r(config_);
  return r.Resource("/api/fluxo/inbox/fluxos/" + std::to_string(fluxo) + "/tramites").Body(tramite).Post();
}

// Only 204 counts as changed: an answer of 200 passes Put() but still returns false here.
bool TTrevinus::AlterarSenha(const std::string& senha, int64_t usuario) {
  TTrevinusRequest r(config_);
  const bool ok = r.Resource("/api/auth/users").ResourceSuffix(std::to_string(usuario)).Body({{"senha_usr", senha}}).Put();
  return ok && r.StatusCode() == 204;
}

// Looks up the person first and then the user tied to that person's id. A person without a user is
// still returned, with IdUsuario 0 and an empty Login, and so is one whose user lookup is refused.
std::optional<TTrevinusPessoa> TTrevinus::UsuarioPorDocumento(const std::string& documento) {
  TTrevinusRequest r(config_);
  if (!r.Resource("/api/auth/anonymous").Get()) return std::nullopt;
  if (!r.Resource("/api/fluxo/pessoas").AddParam("fields", "documento_pes,eq," + documento).Get()) return std::nullopt;
  const nlohmann::json pessoas = r.JSONValue();
  const nlohmann::json* p = Primeiro(pessoas);
  if (!p) return std::nullopt;
  TTrevinusPessoa pessoa;
  pessoa.Id = Numero(*p, "id_pes");
  pessoa.Tipo = static_cast<int16_t>(Numero(*p, "tipo_pes"));
  pessoa.Documento = Membro(*p, "documento_pes").get<std::string>();
  pessoa.Nome = Membro(*p, "nome_pes").get<std::string>();
  pessoa.Status = static_cast<int16_t>(Numero(*p, "status_pes"));
  // AddParam appends, so without this the document filter would go along with the user query.
  r.ClearParams();
  if (r.Resource("/api/auth/users").AddParam("fields", "id_pes_usr,eq," + std::to_string(pessoa.Id) + ";tipo_usr,eq,0").Get()) {
    const nlohmann::json usuarios = r.JSONValue();
    if (const nlohmann::json* u = Primeiro(usuarios)) {
      pessoa.IdUsuario = Numero(*u, "id_usr");
      pessoa.Login = Membro(*u, "login_usr").get<std::string>();
    }
  }
  return pessoa;
}

// Two calls to the same resource: the POST trades the password for a key pair, and the GET, signed
// with the private key, brings the tokens. The x-system header stays on the request for both.
std::optional<TTrevinusToken> TTrevinus::Login(const std::string& usuario, const std::string& senha,
                                               const std::string& sistema) {
  TTrevinusRequest r(config_);
  r.Resource("/api/auth/login").AddHeader("x-system", sistema);
  r.Body({{"username", usuario}, {"password", senha}});
  if (!r.Post()) return std::nullopt;
  const nlohmann::json chaves = r.JSONValue();
  const std::string publica = Membro(chaves, "public_key").get<std::string>();
  const std::string privada = Membro(chaves, "private_key").get<std::string>();
  r.ClearBody().AddHeader("x-public-key", publica);
  // Signs the text "public key:user:system" and replaces the Authorization header that the
  // constructor may have set from an earlier token.
  r.AddHeader("Authorization", AssinaturaTrevinus(privada, publica + ":" + usuario + ":" + sistema));
  if (!r.Get()) return std::nullopt;
  const nlohmann::json tokens = r.JSONValue();
  TTrevinusToken t{kBearerTrevinus + Membro(tokens, "access").get<std::string>(),
                   kBearerTrevinus + Membro(tokens, "refresh").get<std::string>()};
  // Reached only once both members have been read, so an answer lacking either one leaves the old
  // pair whole.
  if (config_.Tokens) {
    config_.Tokens->AccessToken = t.Access;
    config_.Tokens->RefreshToken = t.Refresh;
  }
  return t;
}

// This list comes as a bare array, not under "data"; an empty one means the user has no access to
// the system.
bool TTrevinus::SistemaAutorizado(const std::string& sistema, int64_t usuario) {
  TTrevinusRequest r(config_);
  if (!r.Resource("/api/auth/anonymous").Get()) return false;
  r.Resource("/api/auth/users/" + std::to_string(usuario) + "/authorized-systems").AddParam("fields", "sigla_ruz,eq," + sistema);
  if (!r.Get()) return false;
  const nlohmann::json j = r.JSONValue();
  if (!j.is_array()) throw std::runtime_error("A resposta do Trevinus não é uma lista.");
  return !j.empty();
}

// Goes from the system's short name to its id, from that to a group's id, and adds the user to
// that group. The first system and the first group listed are the ones used. A refused call
// returns false, while an empty list raises, naming the system.
bool TTrevinus::VincularSistema(const std::string& sistema, int64_t usuario) {
  TTrevinusRequest r(config_);
  if (!r.Resource("/api/auth/anonymous").Get()) return false;
  if (!r.Resource("/api/auth/systems").AddParam("fields", "sigla_ruz,eq," + sistema).Get()) return false;
  nlohmann::json j = r.JSONValue();
  if (!j.is_object() || !j.contains("data") || !j["data"].is_array()) return false;
  if (j["data"].empty()) throw std::runtime_error("Nenhum sistema cadastrado com a sigla " + sistema);
  const int64_t id_sistema = Numero(j["data"].front(), "id_ruz");
  r.ClearParams();
  if (!r.Resource("/api/auth/groups").AddParam("fields", "id_ruz_grp,eq," + std::to_string(id_sistema)).Get()) return false;
  j = r.JSONValue();
  if (!j.is_object() || !j.contains("data") || !j["data"].is_array()) return false;
  if (j["data"].empty()) throw std::runtime_error("Nenhum grupo de usuário cadastrado para o sistema " + sistema);
  const int64_t grupo = Numero(j["data"].front(), "id_grp");
  r.ClearParams();
  // The suffix is set only for this last call because it stays on the request and would be joined
  // to the earlier addresses too.
  r.Resource("/api/auth/users").ResourceSuffix(std::to_string(usuario));
  // Group 5 is sent as {"grupos":[{"id_grp_gru":"5","object_state":"INSERTED"}]}, the id as text.
  r.Body({{"grupos", nlohmann::json::array({{{"id_grp_gru", std::to_string(grupo)}, {"object_state", "INSERTED"}}})}});
  return r.Put();
}

}  // namespace orv
