#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::fprintf(stderr, "uso: orvalune serve | init\n");
  return 2;
}
