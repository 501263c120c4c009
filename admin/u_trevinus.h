// The document-flow service's operations: login, the inbox, flows and steps, people and users, systems
// and the file store, each call through TTrevinusRequest.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "admin/u_trevinus_files.h"
#include "admin/u_trevinus_request.h"

namespace orv {

struct TTrevinusPessoa {
  int64_t Id = 0;
  int16_t Tipo = 0;
  std::string Documento;
  std::string Nome;
  int16_t Status = 0;
  int64_t IdUsuario = 0;
  std::string Login;
};

struct TTrevinusToken {
  std::string Access;   // "Bearer " and the token
  std::string Refresh;  // "Bearer " and the token
};

class TTrevinus {
 public:
  explicit TTrevinus(TTrevinusConfig config) : config_(std::move(config)), files_(config_) {}

  int64_t NaoLidas();
  bool Download(std::ostream& destino);
  // The flow as the service answers it; nullopt when the call fails.
  std::optional<nlohmann::json> Fluxos(int64_t id);
  int64_t NovoFluxo(const nlohmann::json& fluxo);
  // `tramite` is sent to the flow `fluxo`; a flow id of 0 or less raises before any call.
  bool Tramitar(int64_t fluxo, const nlohmann::json& tramite);
  TTrevinusFiles& Files() { return files_; }
  bool AlterarSenha(const std::string& senha, int64_t usuario);
  std::optional<TTrevinusPessoa> UsuarioPorDocumento(const std::string& documento);
  // Signs in; the session's tokens are replaced only when the login succeeds.
  std::optional<TTrevinusToken> Login(const std::string& usuario, const std::string& senha, const std::string& sistema);
  bool SistemaAutorizado(const std::string& sistema, int64_t usuario);
  bool VincularSistema(const std::string& sistema, int64_t usuario);

 private:
  TTrevinusConfig config_;
  TTrevinusFiles files_;
};

// HMAC-SHA1 of `texto` keyed with `chave`, as 40 lower-case hex digits.
std::string AssinaturaTrevinus(const std::string& chave, const std::string& texto);

}  // namespace orv
