/*
 * Starts the web server from the settings and blocks until a stop signal. Everything that can
 * refuse the start, such as the launcher key check and the TLS file pair, runs before the server
 * object exists, so a refused configuration never opens the port.
 */
#include "shell/u_servidor.h"

#include <arpa/inet.h>

#include <cstdio>
#include <stdexcept>

#include "platform/base/text.h"
#include "platform/web/formats.h"
#include "platform/web/server.h"
#include "platform/web/settings.h"
#include "shell/u_criptografa.h"

namespace orv {

namespace {

// 127.x.x.x, ::1 or localhost: reached only from this machine.
bool Loopback(const std::string& host) {
  if (UpperAscii(host) == "LOCALHOST" || host == "::1") return true;
  unsigned char ipv4[4];
  return ::inet_pton(AF_INET, host.c_str(), ipv4) == 1 && ipv4[0] == 127;
}

}  // namespace

ArquivosTls LeArquivosTls(const Configuracao& config) {
  namespace fs = std::filesystem;
  const fs::path certificado = config.pasta / "cert.pem", chave = config.pasta / "key.pem";
  const fs::path cadeia = config.pasta / "root.pem";
  std::error_code ec;
  // With the error_code overload a failed check does not throw; it gives false, so the file counts
  // as absent.
  const bool tem_certificado = fs::exists(certificado, ec), tem_chave = fs::exists(chave, ec);
  if (tem_certificado != tem_chave) {
    const fs::path& so = tem_certificado ? certificado : chave;
    throw std::runtime_error(so.string() + " está sem " + (tem_certificado ? "key.pem" : "cert.pem") +
                             " ao lado: coloque os dois para atender em HTTPS, ou nenhum para HTTP.");
  }
  // Both flags are equal here, so testing one covers the pair.
  if (!tem_certificado) return {};
  return {certificado, chave, fs::exists(cadeia, ec) ? cadeia : fs::path()};
}

int Atende(const Configuracao& config, web::AppFactory fabrica) {
  auto endereco = web::ParseListenAddress(config.endereco);
  // The default launcher key is public: whoever reaches the port could write a user record with it, or
  // with any key that scrambles as it does.
  if (!Loopback(endereco.host) && TEvCriptografa(config.chave_launcher).MesmaMistura(Configuracao{}.chave_launcher)) {
    std::fprintf(stderr, "orvalune: defina [chaves] launcher (ainda a padrão, ou equivalente a ela) antes de atender em %s.\n",
                 config.endereco.c_str());
    return 1;
  }
  const ArquivosTls tls = LeArquivosTls(config);
  web::ConfiguraServidor();

  web::ServerOptions options;
  options.tls_certificate = tls.certificado;
  options.tls_key = tls.chave;
  options.tls_chain = tls.cadeia;
  options.host = endereco.host;
  options.port = endereco.port;
  options.cache_dir = config.pasta / "cache";
  options.max_message = web::ParseMaxMessage(config.mensagem_maxima);
  options.max_sessions = web::ParseMaxSessions(config.sessoes_maximas);
  options.reconnect_grace = web::ParseReconnectGrace(config.espera_reconexao);

  // Comes before the server is built because a new thread inherits its creator's signal mask.
  web::Server::BlockStopSignals();
  web::Server server(options, std::move(fabrica));
  server.Start();
  // Not an address to open: a session starts only from the launcher's address.
  std::printf("orvalune: atendendo em %s:%u\n", endereco.host.c_str(), static_cast<unsigned>(server.Port()));
  // Redirected output is buffered in blocks, and without the flush the line could stay unseen
  // while WaitForSignal blocks.
  std::fflush(stdout);
  server.WaitForSignal();
  return 0;
}

}  // namespace orv
