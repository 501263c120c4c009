// An instance of the module serving its sessions: the listening address, cache folder and limits of its
// settings file.
#pragma once

#include "platform/web/session.h"
#include "shell/u_configuracao.h"

namespace orv {

// Serves the sessions `fabrica` makes until SIGINT or SIGTERM; prints the address it listens on. Off
// loopback only with a launcher key other than the default (1 otherwise).
int Atende(const Configuracao& config, web::AppFactory fabrica);

}  // namespace orv
