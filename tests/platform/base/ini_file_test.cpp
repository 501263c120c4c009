#include "platform/base/ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace orv {
namespace {

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  IniFile ini;
  ini.Parse("; comentário\n[Servidor]\n Endereco = 0.0.0.0:9090 \n# outro\n[outra]\nx=1\nx=2\n");
  EXPECT_EQ(ini.ReadString("servidor", "ENDERECO"), "0.0.0.0:9090") << "values are trimmed";
  EXPECT_EQ(ini.ReadString("servidor", "ausente", "padrão"), "padrão");
  EXPECT_EQ(ini.ReadInteger("outra", "x", 0), 2) << "a repeated key keeps its last value";
  EXPECT_EQ(ini.ReadInteger("outra", "y", 7), 7);
  EXPECT_FALSE(ini.ValueExists("nenhuma", "x"));
  EXPECT_EQ(IniFile("/inexistente/orvalune.ini").ReadString("servidor", "endereco", "-"), "-");
}

TEST(IniFile, WritesWhatItReadsBack) {
  test::TempDir dir("orv-ini");
  IniFile ini(dir / "a.ini");
  ini.WriteString("bancos", "principal", "/dados/principal.fdb");
  ini.WriteString("Bancos", "senha", "");
  ini.WriteString("servidor", "endereco", "127.0.0.1:8080");
  ini.Save();
  IniFile lido(dir / "a.ini");
  EXPECT_EQ(lido.ReadString("bancos", "principal"), "/dados/principal.fdb");
  EXPECT_TRUE(lido.ValueExists("bancos", "senha"));
  EXPECT_EQ(lido.ReadSection("bancos"), (std::vector<std::string>{"principal", "senha"}));
}

}  // namespace
}  // namespace orv
