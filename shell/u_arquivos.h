// Zip archives of export files, file versions and the server's identity for the change log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Writes a new archive `Arquivo` (an existing one is replaced) holding each listed file, in list
// order, deflate-compressed, under its bare file name. Two files of the same name are refused,
// since extracting such an archive keeps only one of them. Errors raise std::runtime_error and
// leave any earlier archive of that name as it was.
void CompactaArquivos(const std::vector<std::filesystem::path>& Lista, const std::filesystem::path& Arquivo);
inline void CompactaArquivos2(const std::vector<std::filesystem::path>& Lista, const std::filesystem::path& Arquivo) {
  CompactaArquivos(Lista, Arquivo);
}

// The bytes an archive may unpack to unless the settings say otherwise ([servidor] descompactado_maximo).
inline constexpr uint64_t kDescompactadoMaximo = 209715200;
// Raised by the extractions below for an archive that unpacks to more than their limit; its text is
// TextoDescompactadoExcedido's, for the form to show.
class DescompactadoExcedido : public std::runtime_error {
 public:
  explicit DescompactadoExcedido(uint64_t maximo);
};
// "O arquivo compactado passa de 200 MB descompactado; nada foi extraído." for the limit given.
std::string TextoDescompactadoExcedido(uint64_t maximo);

// Extracts every entry into `Pasta` (created when missing), overwriting files of the same names;
// returns true. An archive with an entry named by an absolute path, a drive letter, a backslash or
// a ".." step is refused before anything is written; a damaged archive raises the zip error. Entries
// whose sizes add up to more than `Maximo` raise DescompactadoExcedido before anything is written; an
// archive that understates them is stopped once `Maximo` bytes were written, and what it wrote goes.
bool DescompactaArquivo(const std::filesystem::path& Arquivo, const std::filesystem::path& Pasta,
                        uint64_t Maximo = kDescompactadoMaximo);

// Packs files and whole folders into a new zip archive (no password, default level): a file under
// its bare name, a folder's files, recursively, under the folder's own name (NomePasta). Errors
// raise std::runtime_error.
void CompactaZip(const std::vector<std::filesystem::path>& Lista, const std::filesystem::path& Arquivo);
// The last folder name of a path: the path without its trailing separators, then its last part.
std::string NomePasta(std::string_view Caminho);

// 7z packages through the 7zz program, run by argument vector. A password, when given, reaches the
// program on its standard input only.
// Packs the files, in list order, under their bare names at level 9; false on any failure, and no
// archive (nor an earlier one of that name) is left then.
bool Compacta7z(const std::vector<std::filesystem::path>& Lista, const std::filesystem::path& Arquivo,
                const std::optional<std::string>& Senha);
// Lists the archive first and refuses, before writing anything, an entry that is not a bare file
// name (a path, a drive letter, "..", a control character) or is a folder or a link; then empties
// `Pasta` (created when missing) and extracts into it. False on any failure, `Pasta` left empty.
// Entries listed, or extracted, at more than `Maximo` bytes in all raise DescompactadoExcedido,
// `Pasta` left empty.
bool Descompacta7z(const std::filesystem::path& Arquivo, const std::filesystem::path& Pasta,
                   const std::optional<std::string>& Senha, uint64_t Maximo = kDescompactadoMaximo);

// The file's bytes as they are; empty when it cannot be opened.
std::string LeArquivo(const std::filesystem::path& Arquivo);

// The module's version "a.b.c.d" from the build; with a non-blank `Nome`, "Nome (a.b.c.d)".
std::string VersaoModulo(std::string_view Nome = "");
// The file version "a.b.c.d" of a program file's version resource; empty when it has none.
std::string VersaoArquivo(const std::filesystem::path& Arquivo);

// The server process's user name, or "Unknown" (also for names over 20 characters).
std::string NomeUsuarioServidor();
// The last IPv4 address the machine's host name resolves to, or empty.
std::string EnderecoServidor();
// The machine's name, at most 15 characters, or empty.
std::string NomeComputador();

// The program's folder, ending in "/"; computed once per process.
const std::string& PastaModulo();

// The part after the last "/" (the whole text when it has none).
std::string NomeArquivoURL(std::string_view Caminho);

// Writes "pdfwrap_<ddmmyyyyhhnnss>.html" into the session's cache folder `PastaSessao`: a page
// whose only content is the PDF at `UrlPdf`, titled `Titulo`. Returns `UrlSessao` + the file name.
std::string PaginaPDF(const std::filesystem::path& PastaSessao, std::string_view UrlSessao, std::string_view UrlPdf,
                      std::string_view Titulo);

}  // namespace orv
