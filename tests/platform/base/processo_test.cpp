#include "platform/base/processo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A program is run with its arguments as given (no shell reads them), in its folder, with the text
// on its input and its output and errors read back on one stream.
TEST(ExecutaPrograma, RunsTheArgumentVectorInTheFolderWithInputAndOneOutput) {
  test::TempDir dir("orv-processo");
  const std::string perigoso = "a b;c 'd' \"e\" $(touch invadido) `touch invadido`";
  OpcoesProcesso o;
  o.pasta = dir.path();
  o.entrada = "linha da entrada\n";
  ResultadoProcesso r = ExecutaPrograma(
      {"/bin/sh", "-c", "printf '%s|' \"$1\" \"$(pwd)\"; read l; printf '%s' \"$l\"; echo erro >&2; exit 3", "sh",
       perigoso},
      o);
  ASSERT_TRUE(r.iniciou);
  EXPECT_EQ(r.codigo, 3);
  EXPECT_EQ(r.saida, perigoso + "|" + fs::canonical(dir.path()).string() + "|linha da entradaerro\n");
  EXPECT_FALSE(fs::exists(dir / "invadido"));

  // Without input the program reads end of file.
  r = ExecutaPrograma({"/bin/sh", "-c", "cat; echo fim"});
  EXPECT_EQ(r.saida, "fim\n");
  // With the errors discarded only standard output is read.
  OpcoesProcesso sem_erros;
  sem_erros.descartar_erros = true;
  r = ExecutaPrograma({"/bin/sh", "-c", "echo saida; echo erro >&2"}, sem_erros);
  EXPECT_EQ(r.saida, "saida\n");
  // A program that does not read its input does not bring the caller down.
  o.entrada = std::string(1 << 20, 'x');
  r = ExecutaPrograma({"/bin/true"}, o);
  EXPECT_EQ(r.codigo, 0);
}

TEST(ExecutaPrograma, AMissingProgramOrFolderDoesNotStart) {
  EXPECT_FALSE(ExecutaPrograma({"/nao/existe/programa"}).iniciou);
  OpcoesProcesso o;
  o.pasta = "/nao/existe";
  EXPECT_FALSE(ExecutaPrograma({"/bin/true"}, o).iniciou);
  EXPECT_FALSE(ExecutaPrograma({}).iniciou);
}

// Without waiting, the program's output goes nowhere and it is reaped once it ends: no zombie stays.
TEST(ExecutaPrograma, WithoutWaitingTheProgramIsReaped) {
  OpcoesProcesso o;
  o.esperar = false;
  ResultadoProcesso r = ExecutaPrograma({"/bin/sh", "-c", "echo saida; sleep 0.2"}, o);
  ASSERT_TRUE(r.iniciou);
  EXPECT_TRUE(r.saida.empty());
  const fs::path proc = "/proc/" + std::to_string(r.pid);
  auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fs::exists(proc) && std::chrono::steady_clock::now() < fim)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(fs::exists(proc)) << "the ended program was not reaped";
}

}  // namespace
}  // namespace orv
