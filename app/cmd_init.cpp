#include <cstdio>

#include "app/commands.h"

namespace orv::app {

int CmdInit(const Args&) {
  std::fprintf(stderr, "orvalune init: ainda não disponível\n");
  return 1;
}

}  // namespace orv::app
