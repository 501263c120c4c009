// The end-to-end test servers' common part: the real server on a free port, announced as "PORT <n>" on
// stdout (what tests/support/browser.mjs waits for), serving until stdin closes.
#pragma once

#include "platform/web/server.h"

namespace orv::test {

// Serves `factory` with `options` on a free port of 127.0.0.1; returns the program's exit code.
int ServeForTests(web::ServerOptions options, web::AppFactory factory);

}  // namespace orv::test
