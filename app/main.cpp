/*
 * Looks the first argument up in a fixed table of commands and hands the rest to the one found,
 * whose result becomes the exit status. No name or an unknown one prints the usage and gives 2; a
 * std::exception that gets this far is printed with the command's name and gives 1.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "app/commands.h"
#include "platform/base/allocator.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const orv::app::Args&);
  const char* help;
};

const Command kCommands[] = {
    {"init", orv::app::CmdInit, "cria os bancos embutidos com dados de demonstração (--if-missing: só quando ausentes)"},
    {"serve", orv::app::CmdServe, "atende o navegador no endereço configurado"},
    {"launch-url", orv::app::CmdLaunchUrl, "mostra o endereço que abre uma sessão para o usuário (--user CODIGO, padrão 1)"},
};

int Usage() {
  std::fprintf(stderr, "uso: orvalune <comando> [opções]\n");
  for (const auto& c : kCommands) std::fprintf(stderr, "  %-12s %s\n", c.name, c.help);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  orv::ConfigureAllocator();
  if (argc < 2) return Usage();
  std::string name = argv[1];
  // argc is at least 2 here, so the list may be empty but its bounds hold.
  orv::app::Args args(argv + 2, argv + argc);
  for (const auto& c : kCommands) {
    if (name == c.name) {
      try {
        return c.run(args);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "orvalune %s: %s\n", c.name, e.what());
        return 1;
      }
    }
  }
  return Usage();
}
