// The end-to-end test servers' common part: the real server on a free port, announced as "PORT <n>" on
// stdout (what tests/support/browser.mjs waits for), serving until stdin closes.
#pragma once

#include <functional>
#include <string>

#include "platform/web/server.h"

namespace orv::test {

// What a test server does with a line the test writes to its stdin; the answer is printed as a line.
using LinhaDeTeste = std::function<std::string(const std::string& linha)>;

// Serves `factory` with `options` on a free port of 127.0.0.1; returns the program's exit code. With
// `linha`, each line read meanwhile is handed to it and its answer printed.
int ServeForTests(web::ServerOptions options, web::AppFactory factory, LinhaDeTeste linha = {});

}  // namespace orv::test
