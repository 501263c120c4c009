// The fixed-width reader (Windows-1252, positions in characters) and the layout check of the package.
#include <gtest/gtest.h>

#include "tables/u_arquivo_fixo.h"
#include "tables/u_layouts_sigtap.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(ArquivoFixo, CutsByCharacterPositionsOfAnEightBitFile) {
  TempDir dir;
  // "ú" and "é" are one byte each in the file: the fields after it keep their positions.
  WriteFile(dir / "a.txt", std::string("01Cir\xFArgico  X\r\n02Obst\xE9trico Y\r\nZZ\r\n"));
  TArquivoFixo f(dir / "a.txt");
  EXPECT_EQ(f.Linhas(), 3);
  ASSERT_TRUE(f.Proxima());
  EXPECT_EQ(f.Linha(), 1);
  EXPECT_EQ(f.Campo(1, 2), "01");
  EXPECT_EQ(f.Campo(3, 11), "Cirúrgico");
  EXPECT_EQ(f.Campo(14, 1), "X");
  ASSERT_TRUE(f.Proxima());
  EXPECT_EQ(f.Campo(3, 11), "Obstétrico");
  ASSERT_TRUE(f.Proxima());
  // A short line gives empty fields past its end.
  EXPECT_EQ(f.Campo(14, 1), "");
  EXPECT_EQ(f.Campo(2, 5), "Z");
  EXPECT_FALSE(f.Proxima());
}

TEST(ArquivoFixo, CountsLinesAsTheFileHoldsThem) {
  TempDir dir;
  const std::pair<std::string, int> casos[] = {{"", 0}, {"A", 1}, {"A\r\n", 1}, {"A\nB", 2}, {"A\r\n\r\nB\r\n", 3}};
  for (const auto& [conteudo, linhas] : casos) {
    WriteFile(dir / "f.txt", conteudo);
    EXPECT_EQ(TArquivoFixo(dir / "f.txt").Linhas(), linhas) << conteudo;
  }
  EXPECT_THROW(TArquivoFixo(dir / "ausente.txt"), std::runtime_error);
}

TEST(ArquivoFixo, LayoutCheckNamesTheColumnThatDiffers) {
  TempDir dir;
  const std::vector<CampoFixo> campos = {{"CO_GRUPO", 1, 2, "CD_GRUPO_PROCED"}, {"NO_GRUPO", 3, 100, "DE_GRUPO_PROCED"},
                                         {"", 1, 1, ""}};
  struct Caso {
    const char* layout;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Coluna,Tamanho,Inicio,Fim,Tipo\r\nCO_GRUPO,2,1,2,VARCHAR2\r\nNO_GRUPO,100,3,102,VARCHAR2\r\n"
       "DT_COMPETENCIA,6,103,108,CHAR\r\n",
       ""},
      {"Coluna,Tamanho,Inicio,Fim,Tipo\nNO_GRUPO,100,3,102,VARCHAR2\nCO_GRUPO,2,1,2,VARCHAR2\n", ""},
      {"Coluna,Tamanho,Inicio,Fim,Tipo\nCO_GRUPO,2,1,2,VARCHAR2\nNO_GRUPO,90,3,92,VARCHAR2\n",
       "Layout de tb_grupo.txt diferente do esperado: NO_GRUPO com 90 posições, esperado 100."},
      {"Coluna,Tamanho,Inicio,Fim,Tipo\nCO_GRUPO,2,1,2,VARCHAR2\nNO_GRUPO,100,4,103,VARCHAR2\n",
       "Layout de tb_grupo.txt diferente do esperado: NO_GRUPO na posição 4, esperado 3."},
      {"Coluna,Tamanho,Inicio,Fim,Tipo\nCO_GRUPO,2,1,2,VARCHAR2\n",
       "Layout de tb_grupo.txt diferente do esperado: NO_GRUPO não consta do layout."},
  };
  for (const Caso& c : casos) {
    WriteFile(dir / "tb_grupo_layout.txt", c.layout);
    EXPECT_EQ(ConfereLayout(dir / "tb_grupo_layout.txt", "tb_grupo.txt", campos), c.esperado) << c.layout;
  }
}

// Every file the import reads is checked against the layouts the packages publish: 2025-12 matches
// them all; 2021-03 differs in the procedure values only (10 wide before the widening to 12).
TEST(ArquivoFixo, PublishedLayoutsOfThePackages) {
  auto fixtures = test::FixturesDir();
  if (!fixtures) GTEST_SKIP() << "sem a pasta de arquivos de referência";
  for (const ArquivoSIGTAP& a : ArquivosSIGTAP()) {
    std::string layout = NomeLayout(a.Nome);
    EXPECT_EQ(ConfereLayout(*fixtures / "sigtap/202512" / layout, a.Nome, a.Campos), "") << a.Nome;
    std::string de2021 = ConfereLayout(*fixtures / "sigtap/202103/extracted" / layout, a.Nome, a.Campos);
    if (std::string_view(a.Nome) == "tb_procedimento.txt")
      EXPECT_EQ(de2021, "Layout de tb_procedimento.txt diferente do esperado: VL_SH com 10 posições, esperado 12.");
    else
      EXPECT_EQ(de2021, "") << a.Nome;
  }
}

}  // namespace
}  // namespace orv
