// Archives unpack only up to the configured size: over it nothing is written (or nothing stays) and the
// text says so; a real SIGTAP package stays well inside the default.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/base/ini_file.h"
#include "shell/u_arquivos.h"
#include "shell/u_configuracao.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using orv::test::ReadFile;
using orv::test::TempDir;
using orv::test::WriteFile;

constexpr uint64_t kUmMega = 1048576;
constexpr const char* kTextoUmMega = "O arquivo compactado passa de 1 MB descompactado; nada foi extraído.";

bool Vazia(const fs::path& pasta) { return !fs::exists(pasta) || fs::is_empty(pasta); }

// Writes the 4-byte little-endian `valor` at `pos`.
void Grava32(std::string& bytes, size_t pos, uint32_t valor) {
  for (int i = 0; i < 4; ++i) bytes[pos + i] = static_cast<char>((valor >> (8 * i)) & 0xFF);
}

TEST(LimiteDescompactado, ArchivesOverTheLimitLeaveTheFolderEmpty) {
  TempDir dir("orv-limite");
  WriteFile(dir / "zeros.bin", std::string(3 * kUmMega, '\0'));
  WriteFile(dir / "pequeno.txt", "cabe");
  CompactaArquivos({dir / "pequeno.txt", dir / "zeros.bin"}, dir / "zeros.zip");
  ASSERT_TRUE(Compacta7z({dir / "pequeno.txt", dir / "zeros.bin"}, dir / "zeros.7z", std::nullopt));
  ASSERT_LT(fs::file_size(dir / "zeros.zip"), kUmMega);
  ASSERT_LT(fs::file_size(dir / "zeros.7z"), kUmMega);

  try {
    DescompactaArquivo(dir / "zeros.zip", dir / "zip", kUmMega);
    ADD_FAILURE() << "zip extracted";
  } catch (const DescompactadoExcedido& e) {
    EXPECT_STREQ(e.what(), kTextoUmMega);
  }
  EXPECT_TRUE(Vazia(dir / "zip"));

  try {
    Descompacta7z(dir / "zeros.7z", dir / "7z", std::nullopt, kUmMega);
    ADD_FAILURE() << "7z extracted";
  } catch (const DescompactadoExcedido& e) {
    EXPECT_STREQ(e.what(), kTextoUmMega);
  }
  EXPECT_TRUE(Vazia(dir / "7z"));

  // Under the limit both come out whole.
  EXPECT_TRUE(DescompactaArquivo(dir / "zeros.zip", dir / "zip", 4 * kUmMega));
  EXPECT_EQ(fs::file_size(dir / "zip" / "zeros.bin"), 3 * kUmMega);
  EXPECT_TRUE(Descompacta7z(dir / "zeros.7z", dir / "7z", std::nullopt, 4 * kUmMega));
  EXPECT_EQ(fs::file_size(dir / "7z" / "zeros.bin"), 3 * kUmMega);

  EXPECT_EQ(TextoDescompactadoExcedido(kDescompactadoMaximo),
            "O arquivo compactado passa de 200 MB descompactado; nada foi extraído.");
}

TEST(LimiteDescompactado, AZipThatUnderstatesItsSizesIsStoppedWhileUnpacking) {
  TempDir dir("orv-limite");
  WriteFile(dir / "zeros.bin", std::string(3 * kUmMega, '\0'));
  CompactaArquivos({dir / "zeros.bin"}, dir / "honesto.zip");
  std::string bytes = ReadFile(dir / "honesto.zip");
  // The uncompressed size of the only entry, in its local header and in the central directory.
  ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
  Grava32(bytes, 22, 1000);
  const size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  Grava32(bytes, central + 24, 1000);
  WriteFile(dir / "mentiroso.zip", bytes);

  // The sizes it declares fit; the bytes counted while unpacking pass the limit long before the archive's
  // own check at the entry's end would see the lie.
  try {
    DescompactaArquivo(dir / "mentiroso.zip", dir / "destino", kUmMega);
    ADD_FAILURE() << "zip extracted";
  } catch (const DescompactadoExcedido& e) {
    EXPECT_STREQ(e.what(), kTextoUmMega);
  }
  EXPECT_TRUE(Vazia(dir / "destino"));
}

TEST(LimiteDescompactado, TheSettingDefaultsTo200MBAndTheRealPackageFits) {
  TempDir dir("orv-limite");
  EXPECT_EQ(Configuracao::Carregar(dir / "orvalune.ini").descompactado_maximo, kDescompactadoMaximo);
  EXPECT_EQ(kDescompactadoMaximo, 209715200u);
  {
    IniFile ini(dir / "orvalune.ini");
    ini.WriteString("servidor", "descompactado_maximo", "1048576");
    ini.Save();
  }
  EXPECT_EQ(Configuracao::Carregar(dir / "orvalune.ini").descompactado_maximo, kUmMega);

  auto fixtures = test::FixturesDir();
  if (!fixtures) GTEST_SKIP() << "sem a pasta de arquivos de referência";
  std::vector<fs::path> arquivos;
  for (const auto& e : fs::directory_iterator(*fixtures / "sigtap/202512")) arquivos.push_back(e.path());
  CompactaArquivos(arquivos, dir / "TabelaUnificada_202512.zip");
  EXPECT_TRUE(DescompactaArquivo(dir / "TabelaUnificada_202512.zip", dir / "pacote", kDescompactadoMaximo));
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir / "pacote"), fs::directory_iterator())),
            arquivos.size());
}

}  // namespace
}  // namespace orv
