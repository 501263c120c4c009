// An instance of the module serving its sessions: the listening address, cache folder and limits of its
// settings file.
#pragma once

#include <filesystem>

#include "platform/web/session.h"
#include "shell/u_configuracao.h"

namespace orv {

// The TLS files beside the settings file: "cert.pem" and "key.pem", and "root.pem" sent as their chain.
struct ArquivosTls {
  std::filesystem::path certificado, chave, cadeia;  // empty: plain HTTP
  bool Https() const { return !certificado.empty(); }
};
// Both of cert.pem and key.pem (root.pem when there) or neither; throws std::runtime_error naming the
// file that is there alone.
ArquivosTls LeArquivosTls(const Configuracao& config);

// Serves the sessions `fabrica` makes until SIGINT or SIGTERM; prints the address it listens on. Over
// HTTPS with the TLS files; off loopback only with a launcher key other than the default (1 otherwise).
int Atende(const Configuracao& config, web::AppFactory fabrica);

}  // namespace orv
