/*
 * Checks the reading and writing of INI files. An IniFile can be filled from text or from a path,
 * is changed in memory and reaches the disk on Save. WriteStringInFile goes another way: it edits
 * one key directly in the file, so that comments and line ends written by hand survive.
 */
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
  // A file that does not exist reads as an empty one, so the caller gets its default and no error.
  EXPECT_EQ(IniFile("/inexistente/orvalune.ini").ReadString("servidor", "endereco", "-"), "-");
}

TEST(IniFile, WritesWhatItReadsBack) {
  test::TempDir dir("orv-ini");
  IniFile ini(dir / "a.ini");
  ini.WriteString("bancos", "principal", "/dados/principal.fdb");
  // The section differs from the first only in case and must join it, not start a second one. An
  // empty value still counts as an existing key.
  ini.WriteString("Bancos", "senha", "");
  ini.WriteString("servidor", "endereco", "127.0.0.1:8080");
  ini.Save();
  // A second object is read from disk, so the checks cannot be met by what the first holds in
  // memory.
  IniFile lido(dir / "a.ini");
  EXPECT_EQ(lido.ReadString("bancos", "principal"), "/dados/principal.fdb");
  EXPECT_TRUE(lido.ValueExists("bancos", "senha"));
  // Keys come back in the order they were written.
  EXPECT_EQ(lido.ReadSection("bancos"), (std::vector<std::string>{"principal", "senha"}));
}

// One key set in a file someone wrote by hand: every other line stays as it was, byte for byte.
TEST(IniFile, WritingOneKeyInAFileKeepsItsOtherLines) {
  test::TempDir dir("orv-ini");
  struct Caso {
    const char* nome;
    // A new key goes right under its heading and takes the file's CRLF ends. Where the section
    // occurs twice the last one is rewritten, in keeping with the last value winning on reading. A
    // last line without a line end gets one before anything is added after it.
    std::string antes, depois;
  } const casos[] = {
      {"the key under its section's heading, comments and line ends kept",
       "; instalação do hospital\r\n[bancos]\r\nprincipal = /dados/p.fdb\r\n\r\n[Chaves]\r\n# a chave do launcher\r\n"
       "launcher=abc\r\n",
       "; instalação do hospital\r\n[bancos]\r\nprincipal = /dados/p.fdb\r\n\r\n[Chaves]\r\npacote_layout=nova\r\n"
       "# a chave do launcher\r\nlauncher=abc\r\n"},
      {"the key's own line rewritten, the last of two",
       "[chaves]\npacote_layout=\n[outra]\nx=1\n[chaves]\n  Pacote_Layout =  \n",
       "[chaves]\npacote_layout=\n[outra]\nx=1\n[chaves]\npacote_layout=nova\n"},
      {"a new section at the end", "[bancos]\nprincipal=/p.fdb", "[bancos]\nprincipal=/p.fdb\n\n[chaves]\npacote_layout=nova\n"},
      {"a heading on the last line", "[chaves]", "[chaves]\npacote_layout=nova\n"},
      {"no file", "", "[chaves]\npacote_layout=nova\n"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    const auto arquivo = dir / "orvalune.ini";
    // The cases share one path, so the file of the case before must go; otherwise the case with no
    // file would start with one.
    std::filesystem::remove(arquivo);
    if (!k.antes.empty()) test::WriteFile(arquivo, k.antes);
    IniFile::WriteStringInFile(arquivo, "chaves", "pacote_layout", "nova");
    EXPECT_EQ(test::ReadFile(arquivo), k.depois);
    EXPECT_EQ(IniFile(arquivo).ReadString("chaves", "pacote_layout"), "nova");
  }
}

}  // namespace
}  // namespace orv
