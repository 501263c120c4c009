/*
 * Exercises packing and unpacking of zip archives, version lookup, host identity, file names in
 * URLs, the PDF wrapper page and raw file reading. The zip tests use libzip directly as a second
 * opinion: ReadZip inspects what CompactaArquivos wrote, and WriteZip builds the archives that
 * DescompactaArquivo must extract or refuse. Tests that touch files work in a temporary folder of
 * their own, so they share no state and can run in any order. Where a call must fail, the test
 * also looks at what is left on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/u_arquivos.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  std::string content;
  bool deflated = false;
};

// Returns entries in archive index order, which lets callers assert the order of the input list.
// An archive that cannot be opened throws with libzip's error code, so a missing file fails the
// calling test.
std::vector<Entry> ReadZip(const fs::path& path) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!z) throw std::runtime_error("zip_open " + std::to_string(code));
  std::vector<Entry> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    // The content is sized to the uncompressed length up front, because zip_fread below writes
    // straight into the string's buffer.
    Entry e{st.name, std::string(st.size, '\0'), st.comp_method == ZIP_CM_DEFLATE};
    zip_file_t* f = zip_fopen_index(z, i, 0);
    zip_fread(f, e.content.data(), st.size);
    zip_fclose(f);
    out.push_back(e);
  }
  // Closes the archive without writing anything back, which is enough for a read-only handle.
  zip_discard(z);
  return out;
}

// Archives with names no writer of ours produces, to see how extraction treats them.
void WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  // The two flags together start from an empty archive whether or not the path already exists.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // The ASSERT macros need a void function and leave only this helper; the calling test goes on
  // after a failure here.
  ASSERT_NE(z, nullptr);
  for (const auto& [name, content] : entries) {
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
    // entries must stay alive until then.
    zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_RAW), 0) << name << ": " << zip_strerror(z);
  }
  // The file is written here, so errors in reading the sources or creating the archive surface at
  // this call.
  ASSERT_EQ(zip_close(z), 0);
}

TEST(CompactaArquivos, BareNamesInListOrderDeflated) {
  test::TempDir dir;
  fs::create_directories(dir / "a" / "b");
  test::WriteFile(dir / "a" / "b" / "lote.xml", std::string(5000, 'x'));
  test::WriteFile(dir / "relatório.txt", "conteúdo");
  // The target already holds text that is no zip, so packing has to replace it rather than open it
  // and add to it.
  test::WriteFile(dir / "saida.zip", "um arquivo antigo que não é zip");
  // The list runs against alphabetical order, so a packer that sorted its entries would fail the
  // checks on entries[0] and entries[1].
  CompactaArquivos({dir / "relatório.txt", dir / "a" / "b" / "lote.xml"}, dir / "saida.zip");
  auto entries = ReadZip(dir / "saida.zip");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "relatório.txt");
  EXPECT_EQ(entries[0].content, "conteúdo");
  EXPECT_EQ(entries[1].name, "lote.xml");
  EXPECT_EQ(entries[1].content, std::string(5000, 'x'));
  // Even the nine-byte text, which gains nothing from compression, must be deflated.
  EXPECT_TRUE(entries[0].deflated && entries[1].deflated);
  // Stored uncompressed, the two files alone would take 5009 bytes.
  EXPECT_LT(fs::file_size(dir / "saida.zip"), 1000u);

  CompactaArquivos2({dir / "relatório.txt"}, dir / "saida.zip");  // replaces the archive
  EXPECT_EQ(ReadZip(dir / "saida.zip").size(), 1u);
}

TEST(CompactaArquivos, RefusesAndKeepsTheEarlierArchive) {
  test::TempDir dir;
  fs::create_directories(dir / "x");
  fs::create_directories(dir / "y");
  test::WriteFile(dir / "x" / "guia.xml", "1");
  test::WriteFile(dir / "y" / "guia.xml", "2");
  CompactaArquivos({dir / "x" / "guia.xml"}, dir / "lote.zip");

  // Extracting two entries of one name would keep only the last.
  EXPECT_THROW(CompactaArquivos({dir / "x" / "guia.xml", dir / "y" / "guia.xml"}, dir / "lote.zip"),
               std::runtime_error);
  // The first file is good and the second is missing, so the failure must not leave a partial
  // archive over the earlier one.
  EXPECT_THROW(CompactaArquivos({dir / "x" / "guia.xml", dir / "nao_existe.xml"}, dir / "lote.zip"),
               std::runtime_error);
  // The single entry with content "1" is the one packed before the two refused calls.
  auto entries = ReadZip(dir / "lote.zip");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].content, "1");

  EXPECT_THROW(CompactaArquivos({dir / "nao_existe.xml"}, dir / "novo.zip"), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "novo.zip"));
}

TEST(CompactaArquivos, EmptyListWritesAnEmptyArchive) {
  test::TempDir dir;
  CompactaArquivos({}, dir / "vazio.zip");
  // ReadZip throws when there is no file, so this also proves that an archive was written. libzip
  // by itself normally leaves no file behind for an archive without entries.
  EXPECT_TRUE(ReadZip(dir / "vazio.zip").empty());
}

TEST(DescompactaArquivo, ExtractsEveryEntryOverwriting) {
  test::TempDir dir;
  // Covers a plain file, a folder entry (the trailing slash), a file inside that folder, and a
  // name that starts with two dots without being a step to the parent.
  WriteZip(dir / "pacote.zip", {{"tb_procedimento.txt", "0301010072CONSULTA"},
                                {"layout/", ""},
                                {"layout/tb_procedimento_layout.txt", "CO_PROCEDIMENTO,10"},
                                {"..nome estranho", "ok"}});
  fs::create_directories(dir / "destino");
  // The old content is longer than the new, so overwriting without truncating would leave a tail
  // behind.
  test::WriteFile(dir / "destino" / "tb_procedimento.txt", "versão antiga, mais longa que a nova");
  EXPECT_TRUE(DescompactaArquivo(dir / "pacote.zip", dir / "destino"));
  EXPECT_EQ(test::ReadFile(dir / "destino" / "tb_procedimento.txt"), "0301010072CONSULTA");
  EXPECT_EQ(test::ReadFile(dir / "destino" / "layout" / "tb_procedimento_layout.txt"), "CO_PROCEDIMENTO,10");
  EXPECT_EQ(test::ReadFile(dir / "destino" / "..nome estranho"), "ok");

  // Our own archives come back whole, into a folder that does not exist yet.
  test::WriteFile(dir / "a.txt", "A");
  test::WriteFile(dir / "b.txt", std::string(100000, 'b'));
  CompactaArquivos({dir / "a.txt", dir / "b.txt"}, dir / "ab.zip");
  EXPECT_TRUE(DescompactaArquivo(dir / "ab.zip", dir / "novo" / "sub"));
  EXPECT_EQ(test::ReadFile(dir / "novo" / "sub" / "a.txt"), "A");
  EXPECT_EQ(test::ReadFile(dir / "novo" / "sub" / "b.txt"), std::string(100000, 'b'));
}

TEST(DescompactaArquivo, RefusesEntriesOutsideTheFolderBeforeWritingAnything) {
  // Steps to the parent, a path that resolves to the folder itself, an absolute path, drive
  // prefixes and backslashes. The last two matter on Windows but are refused on any platform.
  const char* bad_names[] = {
      "../fora.txt", "a/../../fora.txt", "a/..", "/etc/fora.txt", "C:fora.txt", "c:/fora.txt",
      "pasta\\fora.txt", "..\\fora.txt",
  };
  for (const char* bad : bad_names) {
    test::TempDir dir;
    // The good entry comes first: extraction that checked names while writing would leave bom.txt
    // in the folder before reaching the bad one.
    WriteZip(dir / "mau.zip", {{"bom.txt", "primeiro"}, {bad, "mau"}});
    fs::create_directories(dir / "destino");
    EXPECT_THROW(DescompactaArquivo(dir / "mau.zip", dir / "destino"), std::runtime_error) << bad;
    EXPECT_TRUE(fs::is_empty(dir / "destino")) << bad;
    // This is where "../fora.txt" would land when resolved from destino.
    EXPECT_FALSE(fs::exists(dir / "fora.txt")) << bad;
  }
}

TEST(DescompactaArquivo, DamagedOrMissingArchiveRaises) {
  test::TempDir dir;
  test::WriteFile(dir / "lixo.zip", "isto não é um arquivo compactado");
  EXPECT_THROW(DescompactaArquivo(dir / "lixo.zip", dir / "d"), std::runtime_error);
  EXPECT_THROW(DescompactaArquivo(dir / "nao_existe.zip", dir / "d"), std::runtime_error);

  test::WriteFile(dir / "x.txt", std::string(20000, 'x'));
  CompactaArquivos({dir / "x.txt"}, dir / "bom.zip");
  std::string bytes = test::ReadFile(dir / "bom.zip");
  // The local header takes 30 bytes and the name x.txt five, so without an extra field the data
  // starts at offset 35. The directory at the end stays intact: the archive opens and the damage
  // shows only when the entry is read.
  bytes[40] = static_cast<char>(bytes[40] ^ 0x55);  // inside the compressed data
  bytes[41] = static_cast<char>(bytes[41] ^ 0x55);
  test::WriteFile(dir / "corrompido.zip", bytes);
  EXPECT_THROW(DescompactaArquivo(dir / "corrompido.zip", dir / "d"), std::runtime_error);
}

TEST(Versoes, ModuleVersionComesFromTheBuild) {
  std::string cmake = test::ReadFile(test::SourceDir() / "CMakeLists.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(cmake, m, std::regex(R"(project\(orvalune VERSION ([0-9.]+))")));
  std::string expected = m[1];
  while (std::count(expected.begin(), expected.end(), '.') < 3) expected += ".0";
  EXPECT_EQ(VersaoModulo(), expected);
  EXPECT_EQ(VersaoModulo("  "), expected);
  EXPECT_EQ(VersaoModulo("Orvalune"), "Orvalune (" + expected + ")");
}

TEST(Versoes, FileVersionFromItsVersionResource) {
  test::TempDir dir;
  // A version resource as program files carry it: the UTF-16 key, padding, then the fixed file
  // information (signature, structure version, file version high and low words).
  std::string res = std::string("MZ") + std::string(100, '\0');
  // The explicit length keeps the zero bytes; built from the bare literal, the string would stop
  // at the first one.
  res += std::string("\x5c\x03\x34\x00\x00\x00", 6);
  for (char c : std::string("VS_VERSION_INFO")) res += {c, '\0'};
  // Two zero bytes end the UTF-16 key and two are padding: 6 + 30 + 4 = 40, a multiple of four.
  res += std::string(4, '\0');
  // Appends the low byte first, so 0x00010002 becomes 02 00 01 00.
  auto dword = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) res.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  dword(0xFEEF04BD);
  dword(0x00010000);
  // Each word pair packs two version parts, the high word first: 1 and 2 here, 3 and 4 in the
  // next.
  dword((1u << 16) | 2);
  dword((3u << 16) | 4);
  res += std::string(64, '\0');
  test::WriteFile(dir / "ferramenta.exe", res);
  EXPECT_EQ(VersaoArquivo(dir / "ferramenta.exe"), "1.2.3.4");

  test::WriteFile(dir / "sem_versao.exe", std::string("MZ") + std::string(200, '\0'));
  EXPECT_EQ(VersaoArquivo(dir / "sem_versao.exe"), "");
  EXPECT_EQ(VersaoArquivo(dir / "nao_existe.exe"), "");
}

TEST(Servidor, UserAddressAndName) {
  const std::string user = NomeUsuarioServidor();
  EXPECT_FALSE(user.empty());
  EXPECT_LE(user.size(), 20u);

  const std::string address = EnderecoServidor();
  // An empty address is accepted, since the machine may have none to report. The pattern checks
  // the shape only, not that each number is at most 255.
  if (!address.empty()) {
    EXPECT_TRUE(std::regex_match(address, std::regex(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})"))) << address;
  }

  char host[256] = {};
  // One byte less than the zeroed buffer, so the text stays terminated even if the host name is
  // cut.
  gethostname(host, sizeof host - 1);
  const std::string name = NomeComputador();
  EXPECT_LE(name.size(), 15u);
  // rfind from position 0 can match only at the start, so the name must be a leading part of the
  // host name, in the same letter case.
  EXPECT_EQ(std::string(host).rfind(name, 0), 0u) << name << " / " << host;
}

TEST(NomeArquivoURL, Cases) {
  const struct {
    const char* caminho;
    const char* nome;
  } cases[] = {
      {"http://servidor/cache/ab12/relatorio.pdf", "relatorio.pdf"},
      {"http://servidor/cache/ab12/", ""},
      {"/var/cache/orvalune/lote.zip", "lote.zip"},
      {"arquivo.txt", "arquivo.txt"},
      {"", ""},
  };
  // The name is what follows the last slash: nothing after a trailing one, the whole text when
  // there is none.
  for (const auto& k : cases) EXPECT_EQ(NomeArquivoURL(k.caminho), k.nome) << k.caminho;
}

TEST(PaginaPDF, WritesTheWrapperPage) {
  test::TempDir dir;
  const std::string url = PaginaPDF(dir.path(), "/cache/s1/", "/cache/s1/rel_01.pdf", "Espelho de AIH & Contas");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(url, m, std::regex(R"(/cache/s1/(pdfwrap_\d{14}\.html))"))) << url;
  // The captured group is the bare file name: the returned URL carries the cache prefix, while the
  // page itself lies directly in the given folder.
  EXPECT_EQ(test::ReadFile(dir / m[1].str()),
            "<!doctype html>\n"
            "<html lang=\"pt-br\">\n"
            "<head>\n"
            "  <meta charset=\"utf-8\">\n"
            "  <title>Espelho de AIH &amp; Contas</title>\n"
            "  <style>body{margin:0;padding:0;height:100vh}</style>\n"
            "</head>\n"
            "<body>\n"
            "  <embed src=\"/cache/s1/rel_01.pdf\" type=\"application/pdf\" width=\"100%\" height=\"100%\">\n"
            "</body>\n"
            "</html>\n");
}

// An uploaded file is read as it is, bytes past a NUL and line ends included; a missing one reads empty.
TEST(Arquivos, LeArquivoReadsTheBytesAsTheyAre) {
  test::TempDir dir;
  // The length of 8 carries the signature past its NUL; without it the string would end after six
  // bytes.
  const std::string bytes = std::string("\x89PNG\r\n\0\x1a\n", 8) + std::string(70000, '\xff');
  test::WriteFile(dir / "foto.png", bytes);
  test::WriteFile(dir / "vazio.txt", "");
  EXPECT_EQ(LeArquivo(dir / "foto.png"), bytes);
  EXPECT_EQ(LeArquivo(dir / "vazio.txt"), "");
  // Callers cannot tell a missing file from an empty one by this result.
  EXPECT_EQ(LeArquivo(dir / "nao_existe.pdf"), "");
}

}  // namespace
}  // namespace orv
