// 7z packages through the 7zz program and the zip of files and folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/processo.h"
#include "shell/u_arquivos.h"
#include "tests/support/pacote_7z.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using orv::test::ReadFile;
using orv::test::TempDir;
using orv::test::WriteFile;

const std::string kSenha = "pacoteteste";

// Names of the direct entries of a folder, subfolders included. They are sorted because
// directory_iterator gives no particular order, and the tests compare whole lists.
std::vector<std::string> Conteudo(const fs::path& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

TEST(Pacote7z, PacksInListOrderWithThePasswordAndExtractsIntoAnEmptiedFolder) {
  TempDir dir("orv-7z");
  // Each file holds its own name, so contents that ended up under another name would be noticed
  // after extraction.
  for (const char* n : {"B.XML", "A.XML", "RELPIPE.XML", "CABREL.XML", "REL.RTM"}) WriteFile(dir / n, std::string("conteudo ") + n);
  std::vector<fs::path> lista;
  // B comes before A on purpose: a package that sorted its entries would fail the comparison
  // below.
  for (const char* n : {"B.XML", "A.XML", "RELPIPE.XML", "CABREL.XML", "REL.RTM"}) lista.push_back(dir / n);
  const fs::path pacote = dir / "Report-101010.123.7z";
  ASSERT_TRUE(Compacta7z(lista, pacote, kSenha));
  EXPECT_EQ(orv::test::Entradas7z(pacote),
            (std::vector<std::string>{"B.XML", "A.XML", "RELPIPE.XML", "CABREL.XML", "REL.RTM"}));
  // Five source files and the package itself make six.
  EXPECT_EQ(Conteudo(dir.path()).size(), 6u) << "no working file of the packing is left";

  const fs::path destino = dir / "ZAVREL";
  fs::create_directories(destino);
  // A leftover that must be gone after the extraction, since the listing below has only the five
  // packed files.
  WriteFile(destino / "ANTIGO.RTM", "de uma importação anterior");
  ASSERT_TRUE(Descompacta7z(pacote, destino, kSenha));
  EXPECT_EQ(Conteudo(destino), (std::vector<std::string>{"A.XML", "B.XML", "CABREL.XML", "REL.RTM", "RELPIPE.XML"}));
  EXPECT_EQ(ReadFile(destino / "REL.RTM"), "conteudo REL.RTM");

  // A wrong password or another kind of file fails and leaves nothing in the folder.
  EXPECT_FALSE(Descompacta7z(pacote, destino, std::string("errada")));
  // The folder still held the five files of the extraction before, so an empty listing shows that
  // a failure clears them as well.
  EXPECT_TRUE(Conteudo(destino).empty());
  WriteFile(dir / "texto.7z", "não é um pacote");
  EXPECT_FALSE(Descompacta7z(dir / "texto.7z", destino, kSenha));
  EXPECT_FALSE(Descompacta7z(dir / "nao-existe.7z", destino, kSenha));

  // A failed packing leaves no archive, an earlier one of that name included.
  EXPECT_FALSE(Compacta7z({dir / "A.XML", dir / "falta.XML"}, pacote, kSenha));
  EXPECT_FALSE(fs::exists(pacote));
}

// Archives whose entries would land outside the folder, or are links, are refused before anything
// is written, here or anywhere else.
TEST(Pacote7z, RefusesPathsAndLinksBeforeWritingAnything) {
  TempDir dir("orv-7z-mau");
  fs::create_directories(dir / "fonte" / "sub");
  WriteFile(dir / "fonte" / "alvo.txt", "fora");
  WriteFile(dir / "fonte" / "sub" / "x.txt", "x");
  // The link is packed as an entry of its own by the last row, whose archive has to be refused for
  // it.
  fs::create_symlink("/etc/passwd", dir / "fonte" / "ligacao");
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    fs::path cwd;
    fs::path fora;  // a file the extraction must not (re)create
  };
  // In args the last item is the entry to pack and the ones before it are switches. The switch
  // -spf makes 7zz keep the path as given, absolute or with "..", and -snl stores a link as a
  // link.
  const Caso casos[] = {
      {"absolute path", {"-spf", (dir / "fonte" / "alvo.txt").string()}, dir / "fonte", dir / "fonte" / "alvo.txt"},
      {"\"..\" step", {"-spf", "../alvo.txt"}, dir / "fonte" / "sub", dir / "fonte" / "alvo.txt"},
      {"folder entry", {"sub"}, dir / "fonte", dir / "destino" / "sub"},
      {"link", {"-snl", "ligacao"}, dir / "fonte", dir / "destino" / "ligacao"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path pacote = dir / "mau.7z";
    // The "a" command adds to an archive that already exists, so entries of the previous row would
    // otherwise stay in it.
    fs::remove(pacote);
    std::vector<std::string> argv = {"7zz", "a", "-t7z"};
    // Switches have to come before "--", because 7zz takes everything after it as a name. The
    // entry is therefore split off and appended last.
    argv.insert(argv.end(), c.args.begin(), c.args.end() - 1);
    argv.insert(argv.end(), {"--", pacote.string(), c.args.back()});
    OpcoesProcesso o;
    // Relative entries depend on this folder: "../alvo.txt" started from fonte/sub names
    // fonte/alvo.txt.
    o.pasta = c.cwd;
    ASSERT_EQ(ExecutaPrograma(argv, o).codigo, 0);
    // Removes the packed original, so that a file found there afterwards could only have come from
    // the extraction.
    fs::remove(c.fora);
    fs::create_directories(dir / "destino");
    WriteFile(dir / "destino" / "MANTIDO.XML", "fica");
    EXPECT_FALSE(Descompacta7z(pacote, dir / "destino", std::nullopt));
    // symlink_status looks at the link itself. A plain exists would follow it and miss a created
    // link whose target is absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.fora)));
    EXPECT_EQ(Conteudo(dir / "destino"), std::vector<std::string>{"MANTIDO.XML"}) << "refused before the folder was touched";
    // Puts back the file that the first two rows delete, since the ".." row packs it again.
    WriteFile(dir / "fonte" / "alvo.txt", "fora");
  }
}

TEST(CompactaZip, FilesUnderTheirNamesAndFoldersRecursivelyUnderTheirOwnName) {
  TempDir dir("orv-zip");
  WriteFile(dir / "ficha.html", "<html>");
  fs::create_directories(dir / "ficha_images" / "sub");
  WriteFile(dir / "ficha_images" / "a.png", "a");
  WriteFile(dir / "ficha_images" / "sub" / "b.png", "b");
  // The folder is given with a trailing slash and must still be stored as "ficha_images", not
  // under an empty name.
  CompactaZip({dir / "ficha.html", dir / "ficha_images/"}, dir / "ficha.zip");
  fs::create_directories(dir / "saida");
  ASSERT_TRUE(DescompactaArquivo(dir / "ficha.zip", dir / "saida"));
  EXPECT_EQ(ReadFile(dir / "saida" / "ficha.html"), "<html>");
  EXPECT_EQ(ReadFile(dir / "saida" / "ficha_images" / "a.png"), "a");
  EXPECT_EQ(ReadFile(dir / "saida" / "ficha_images" / "sub" / "b.png"), "b");
  // Unlike Compacta7z, which returns false for a missing file, this one throws.
  EXPECT_THROW(CompactaZip({dir / "falta.html"}, dir / "x.zip"), std::runtime_error);
}

// Both kinds of slash separate folders, and trailing ones, even doubled, are skipped before the
// last name is taken.
TEST(NomePasta, TheLastFolderOfAPath) {
  const std::pair<const char*, const char*> casos[] = {
      {"/tmp/cache/ficha_images/", "ficha_images"}, {"/tmp/cache/ficha_images", "ficha_images"},
      {"C:\\zav\\cache\\img\\", "img"},             {"pasta", "pasta"},
      {"/tmp//x//", "x"},
  };
  for (const auto& [caminho, nome] : casos) EXPECT_EQ(NomePasta(caminho), nome) << caminho;
}

}  // namespace
}  // namespace orv
