#include "tests/support/e2e_server.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace orv::test {

int ServeForTests(web::ServerOptions options, web::AppFactory factory, LinhaDeTeste linha) {
  options.host = "127.0.0.1";
  options.port = 0;
  web::Server server(options, std::move(factory));
  server.Start();
  std::printf("PORT %u\n", static_cast<unsigned>(server.Port()));
  std::fflush(stdout);
  // The test closes stdin when it is done (or dies): the server stops with it.
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!linha) continue;
    std::printf("%s\n", linha(line).c_str());
    std::fflush(stdout);
  }
  server.Stop();
  return 0;
}

}  // namespace orv::test
