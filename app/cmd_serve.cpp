#include <cstdio>

#include "app/commands.h"

namespace orv::app {

int CmdServe(const Args&) {
  std::fprintf(stderr, "orvalune serve: o servidor ainda não está disponível nesta versão\n");
  return 1;
}

}  // namespace orv::app
