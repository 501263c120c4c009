/*
 * Packs and unpacks zip archives through libzip and 7z archives through an outside program, and
 * offers helpers for reading files, versions, names, host data and a page that embeds a PDF. Both
 * extractors first judge every entry's name and declared size, then count what is really written
 * against the same limit. Failure is told in two ways: the zip routines throw, while the 7z ones
 * return false when the archive or the program fails, though passing the limit throws
 * DescompactadoExcedido in both. Descompacta7z also empties its destination folder before
 * extracting, which DescompactaArquivo doesn't.
 */
#include "shell/u_arquivos.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/base/datetime.h"
#include "platform/base/processo.h"
#include "platform/base/text.h"
#include "platform/web/files.h"

#ifndef ORVALUNE_VERSION
#define ORVALUNE_VERSION ""
#endif

namespace orv {

namespace fs = std::filesystem;

namespace {

// zip_discard drops the pending changes, so an exception on the way out leaves the archive on disk
// untouched. After a successful zip_close the handle is already freed and must be released from
// the ZipPtr.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A failed zip_open leaves no handle to ask, only the code. The text belongs to the error object,
// so it's copied before zip_error_fini.
std::string OpenError(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// An entry name that would land outside the destination folder, or means something else on
// another system, is refused.
bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  // A letter and a colon at the start, as in "C:x", would name a drive.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  std::istringstream parts(name);
  std::string part;
  // Whole parts are compared: "a/../b" is refused, while "a..b" passes.
  while (std::getline(parts, part, '/'))
    if (part == "..") return false;
  return true;
}

void WriteEmptyArchive(const fs::path& arquivo) {
  // Only the end-of-directory record: the zip form of an archive without entries.
  static const char kEnd[22] = {'P', 'K', 5, 6};
  // Written aside and renamed, so a reader of Arquivo finds the old content or the whole new one.
  fs::path tmp = arquivo;
  tmp += ".tmp";
  {
    // This block closes the stream before the rename, so the bytes have left its buffer by then.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(kEnd, sizeof kEnd);
    if (!out) throw std::runtime_error("Não foi possível gravar o arquivo compactado " + arquivo.string() + ".");
  }
  fs::rename(tmp, arquivo);
}

// The apostrophe isn't replaced, so the result fits in text and in double-quoted attributes, not
// in single-quoted ones.
std::string EscapeHtml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string HostName() {
  char buf[65] = {};
  // One byte less than the buffer is offered, so the zero at its end survives even if the name is
  // cut.
  if (gethostname(buf, sizeof buf - 1) != 0) return "";
  return buf;
}

}  // namespace

void CompactaArquivos(const std::vector<fs::path>& Lista, const fs::path& Arquivo) {
  std::set<std::string> names;
  for (const auto& file : Lista) {
    if (!fs::is_regular_file(file)) throw std::runtime_error("Arquivo não encontrado: " + file.string() + ".");
    // Entries carry only the file name, so "a/x.txt" and "b/x.txt" would collide. The whole list
    // is checked before the archive is opened.
    if (!names.insert(file.filename().string()).second)
      throw std::runtime_error("Dois arquivos com o mesmo nome não podem ir para o mesmo arquivo compactado: " +
                               file.filename().string() + ".");
  }
  // libzip leaves no file for an archive without entries, so this case is written by hand.
  if (Lista.empty()) {
    WriteEmptyArchive(Arquivo);
    return;
  }
  int code = 0;
  ZipPtr zip(zip_open(Arquivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!zip) throw std::runtime_error("Não foi possível criar o arquivo compactado " + Arquivo.string() + ": " + OpenError(code) + ".");
  for (const auto& file : Lista) {
    // The source only remembers the path; the content is read in zip_close, so the files must stay
    // in place until then.
    zip_source_t* source = zip_source_file(zip.get(), file.c_str(), 0, 0);
    if (!source) throw std::runtime_error("Não foi possível ler " + file.string() + ": " + zip_strerror(zip.get()) + ".");
    zip_int64_t index = zip_file_add(zip.get(), file.filename().c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes the source over only when it succeeds; after a failure it is still ours
      // to free.
      zip_source_free(source);
      throw std::runtime_error("Não foi possível incluir " + file.string() + ": " + zip_strerror(zip.get()) + ".");
    }
    zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  // Length 0 reads each file to its end. libzip writes a temporary file and renames it only when everything went well.
  if (zip_close(zip.get()) != 0)
    throw std::runtime_error("Não foi possível gravar o arquivo compactado " + Arquivo.string() + ": " + zip_strerror(zip.get()) + ".");
  // zip_close freed the handle, so the pointer must let go or its deleter would free it again.
  // When zip_close fails the handle stays valid, and the deleter discards it.
  zip.release();
}

std::string TextoDescompactadoExcedido(uint64_t maximo) {
  constexpr uint64_t kMega = 1048576;
  // 52428800 reads "50 MB"; 1500000, no whole number of megabytes, reads "1500000 bytes".
  const std::string limite =
      maximo % kMega == 0 ? std::to_string(maximo / kMega) + " MB" : std::to_string(maximo) + " bytes";
  return "O arquivo compactado passa de " + limite + " descompactado; nada foi extraído.";
}

DescompactadoExcedido::DescompactadoExcedido(uint64_t maximo)
    : std::runtime_error(TextoDescompactadoExcedido(maximo)) {}

// Works in two passes: the first refuses bad names and sizes before anything is written, the
// second creates folders and files.
bool DescompactaArquivo(const fs::path& Arquivo, const fs::path& Pasta, uint64_t Maximo) {
  int code = 0;
  ZipPtr zip(zip_open(Arquivo.c_str(), ZIP_RDONLY, &code));
  if (!zip) throw std::runtime_error("Não foi possível abrir o arquivo compactado " + Arquivo.string() + ": " + OpenError(code) + ".");
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  std::vector<std::string> names;
  uint64_t declarado = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) throw std::runtime_error("Arquivo compactado danificado: " + Arquivo.string() + ".");
    if (!IsSafeEntryName(name))
      throw std::runtime_error("O arquivo compactado " + Arquivo.filename().string() +
                               " tem uma entrada com caminho não permitido: " + name + ".");
    names.emplace_back(name);
    zip_stat_t st;
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      throw std::runtime_error("Arquivo compactado danificado: " + Arquivo.string() + ".");
    // declarado never passes Maximo, so the subtraction can't wrap, while adding a huge declared
    // size could. With Maximo 100 and 60 declared, an entry of 40 is taken and one of 41 refused.
    if (st.size > Maximo - declarado) throw DescompactadoExcedido(Maximo);
    declarado += st.size;
  }

  fs::create_directories(Pasta);
  // Resolved after the folder is made, so links in its path are already followed when the targets
  // are compared with it.
  const fs::path base = fs::weakly_canonical(Pasta);
  // What this extraction wrote, removed again when the archive turns out larger than it said.
  std::vector<fs::path> gravados;
  auto desfaz = [&] {
    std::error_code ec;
    // Backwards, so files go before the folder that holds them; remove only takes empty folders.
    for (auto it = gravados.rbegin(); it != gravados.rend(); ++it) fs::remove(*it, ec);
  };
  uint64_t escrito = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    const fs::path target = (base / fs::path(name)).lexically_normal();
    auto rel = target.lexically_relative(base);
    // Checks the normalized path as well as the raw name: an empty result or a leading ".." means
    // the target is not under base.
    if (rel.empty() || *rel.begin() == "..")
      throw std::runtime_error("O arquivo compactado tem uma entrada fora da pasta de destino: " + name + ".");
    // The folders an entry needs, outermost first, noted when this extraction makes them.
    for (fs::path p = base; const auto& parte : (name.back() == '/' ? rel : rel.parent_path())) {
      // For "a/b/c.txt" this visits "a", then "a/b". Going one level at a time lets each new
      // folder be noted by itself.
      p /= parte;
      if (!fs::exists(p)) {
        fs::create_directory(p);
        gravados.push_back(p);
      }
    }
    if (name.back() == '/') continue;
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0));
    if (!in) throw std::runtime_error("Não foi possível ler " + name + " do arquivo compactado: " + zip_strerror(zip.get()) + ".");
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Não foi possível gravar " + target.string() + ".");
    // Noted before the first byte is written, so a file cut short by the limit is removed too.
    gravados.push_back(target);
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(in.get(), buf, sizeof buf)) > 0) {
      // Counts real bytes, since an entry may unpack to more than it declares, and tests before
      // writing so that the total never passes Maximo.
      if (static_cast<uint64_t>(n) > Maximo - escrito) {
        out.close();
        desfaz();
        throw DescompactadoExcedido(Maximo);
      }
      escrito += static_cast<uint64_t>(n);
      out.write(buf, n);
    }
    // The loop ends at 0 for the end of the entry or below 0 for an error, such as a failed
    // checksum.
    if (n < 0) throw std::runtime_error("Arquivo compactado danificado: " + name + ": " + zip_file_strerror(in.get()) + ".");
    if (!out) throw std::runtime_error("Não foi possível gravar " + target.string() + ".");
  }
  return true;
}

void CompactaZip(const std::vector<fs::path>& Lista, const fs::path& Arquivo) {
  // Entry name and file, folders walked first so that a missing file fails before anything is written.
  std::vector<std::pair<std::string, fs::path>> entradas;
  for (const auto& item : Lista) {
    if (fs::is_directory(item)) {
      // The folder's own name leads each entry: "/tmp/docs" holding "a/x.txt" gives
      // "docs/a/x.txt". Only files are listed, so empty folders leave no entry.
      const std::string pasta = NomePasta(item.string());
      std::vector<std::pair<std::string, fs::path>> dentro;
      for (const auto& e : fs::recursive_directory_iterator(item))
        if (e.is_regular_file())
          dentro.emplace_back(pasta + "/" + e.path().lexically_relative(item).generic_string(), e.path());
      // The directory walk has no fixed order; sorting makes each folder's entries come out the
      // same way every time, while the items keep the order of Lista.
      std::sort(dentro.begin(), dentro.end());
      entradas.insert(entradas.end(), dentro.begin(), dentro.end());
    } else {
      if (!fs::is_regular_file(item)) throw std::runtime_error("Arquivo não encontrado: " + item.string() + ".");
      entradas.emplace_back(item.filename().string(), item);
    }
  }
  int code = 0;
  ZipPtr zip(zip_open(Arquivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!zip) throw std::runtime_error("Não foi possível criar o arquivo compactado " + Arquivo.string() + ": " + OpenError(code) + ".");
  for (const auto& [nome, arquivo] : entradas) {
    zip_source_t* source = zip_source_file(zip.get(), arquivo.c_str(), 0, 0);
    if (!source) throw std::runtime_error("Não foi possível ler " + arquivo.string() + ": " + zip_strerror(zip.get()) + ".");
    // With the overwrite flag a repeated name replaces the earlier entry, where CompactaArquivos
    // refuses it.
    if (zip_file_add(zip.get(), nome.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      throw std::runtime_error("Não foi possível incluir " + arquivo.string() + ": " + zip_strerror(zip.get()) + ".");
    }
  }
  if (entradas.empty()) {
    // Discards the handle before the archive without entries is written to the same path.
    zip.reset();
    WriteEmptyArchive(Arquivo);
    return;
  }
  if (zip_close(zip.get()) != 0)
    throw std::runtime_error("Não foi possível gravar o arquivo compactado " + Arquivo.string() + ": " + zip_strerror(zip.get()) + ".");
  zip.release();
}

// Takes both kinds of slash and ignores those at the end: "/tmp/docs/" gives "docs". A lone "/"
// gives an empty name.
std::string NomePasta(std::string_view Caminho) {
  std::string_view s = Caminho;
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
  size_t p = s.find_last_of("/\\");
  return std::string(p == std::string_view::npos ? s : s.substr(p + 1));
}

namespace {

constexpr const char* kPrograma7z = "7zz";

ResultadoProcesso Executa7z(std::vector<std::string> args, const std::optional<std::string>& Senha) {
  args.insert(args.begin(), kPrograma7z);
  OpcoesProcesso opcoes;
  // The password goes in as input, ended by a line break, and not among the arguments, which
  // process listings show.
  if (Senha) opcoes.entrada = *Senha + "\n";
  return ExecutaPrograma(args, opcoes);
}

// A 7z entry that extracts to a plain file of that name in the destination folder, nowhere else.
bool EntradaSegura(const std::map<std::string, std::string>& e) {
  auto it = e.find("Path");
  if (it == e.end()) return false;
  const std::string& nome = it->second;
  // The colon is refused on top of the bare name test, so a drive prefix or a stream name doesn't
  // pass.
  if (!web::IsBareName(nome) || nome.find(':') != std::string::npos) return false;
  if (auto f = e.find("Folder"); f != e.end() && f->second == "+") return false;
  if (e.count("Symbolic Link") || e.count("Hard Link")) return false;
  if (auto a = e.find("Attributes"); a != e.end()) {
    // Windows letters, then the Unix mode ("A -rw-r--r--"): a folder or a link is no plain file.
    const std::string& atr = a->second;
    // Without a blank the whole text counts as Windows letters and the Unix mode test below is
    // skipped.
    size_t espaco = atr.find(' ');
    if (atr.substr(0, espaco).find('D') != std::string::npos) return false;
    if (espaco != std::string::npos && espaco + 1 < atr.size() && atr[espaco + 1] != '-') return false;
  }
  return true;
}

// Keeps the folder itself. Errors end in ec and are not reported, so callers can't tell whether
// something stayed behind.
void EsvaziaPasta(const fs::path& pasta) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(pasta, ec)) fs::remove_all(e.path(), ec);
}

}  // namespace

bool Compacta7z(const std::vector<fs::path>& Lista, const fs::path& Arquivo, const std::optional<std::string>& Senha) {
  std::error_code ec;
  fs::path tmp = Arquivo;
  tmp += ".tmp";
  // The "a" command adds to an archive that exists, so a leftover temporary file would bring its
  // old entries along.
  fs::remove(tmp, ec);
  // The old archive goes at the start: after a failure there is none, rather than an outdated one.
  fs::remove(Arquivo, ec);
  // One call per file: the archive keeps the order in which its entries were added.
  for (const auto& file : Lista) {
    if (!fs::is_regular_file(file)) {
      fs::remove(tmp, ec);
      return false;
    }
    std::vector<std::string> args = {"a", "-t7z", "-mx=9", "-bso0", "-bsp0", "-y"};
    // A bare "-p" makes the program ask for the password, which Executa7z supplies as input.
    if (Senha) args.push_back("-p");
    args.insert(args.end(), {"--", fs::absolute(tmp).string(), fs::absolute(file).string()});
    ResultadoProcesso r = Executa7z(args, Senha);
    // Any code but 0 counts as failure, including the 1 that 7-Zip uses for warnings.
    if (!r.iniciou || r.codigo != 0) {
      fs::remove(tmp, ec);
      return false;
    }
  }
  if (Lista.empty()) return false;
  fs::rename(tmp, Arquivo, ec);
  return !ec;
}

bool Descompacta7z(const fs::path& Arquivo, const fs::path& Pasta, const std::optional<std::string>& Senha,
                   uint64_t Maximo) {
  if (!fs::is_regular_file(Arquivo)) return false;
  // "-slt" prints one property per line, the form the parsing below depends on.
  ResultadoProcesso lista = Executa7z({"l", "-slt", "-t7z", "--", fs::absolute(Arquivo).string()}, Senha);
  if (!lista.iniciou || lista.codigo != 0) return false;
  // The entries follow the line of dashes, one "Chave = valor" block each.
  size_t inicio = lista.saida.find("\n----------\n");
  if (inicio == std::string::npos) return false;
  std::vector<std::map<std::string, std::string>> entradas;
  // The marker is 12 characters long: ten dashes and a line break on each side.
  std::istringstream linhas(lista.saida.substr(inicio + 12));
  std::string linha;
  // Starts true so that the first property opens the first entry. A blank line only sets the flag,
  // so several in a row add no empty entries.
  bool nova = true;
  while (std::getline(linhas, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.empty()) {
      nova = true;
      continue;
    }
    size_t igual = linha.find(" = ");
    std::string chave = linha.substr(0, igual == std::string::npos ? linha.size() : igual);
    // "Comment =" has no " = " and becomes the key "Comment" with an empty value. back() is valid
    // here because blank lines were skipped above.
    if (igual == std::string::npos && linha.back() == '=') chave = Trim(linha.substr(0, linha.size() - 1));
    else if (igual == std::string::npos) return false;  // a name broken by a line break
    if (nova) entradas.emplace_back();
    nova = false;
    entradas.back()[chave] = igual == std::string::npos ? "" : linha.substr(igual + 3);
  }
  uint64_t declarado = 0;
  for (const auto& e : entradas) {
    if (!EntradaSegura(e)) return false;
    auto tamanho = e.find("Size");
    if (tamanho == e.end()) return false;
    const std::string& texto = tamanho->second;
    uint64_t bytes = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), bytes);
    // The whole text must be a number: an empty size, or one followed by other characters, refuses
    // the archive.
    if (erro != std::errc() || fim != texto.data() + texto.size()) return false;
    if (bytes > Maximo - declarado) throw DescompactadoExcedido(Maximo);
    declarado += bytes;
  }

  std::error_code ec;
  fs::create_directories(Pasta, ec);
  if (!fs::is_directory(Pasta)) return false;
  // Emptied only after the list has passed, so a refused archive leaves the folder alone. It also
  // makes the byte count below cover this extraction only.
  EsvaziaPasta(Pasta);
  ResultadoProcesso x = Executa7z(
      {"x", "-t7z", "-bso0", "-bsp0", "-y", "-o" + fs::absolute(Pasta).string(), "--", fs::absolute(Arquivo).string()},
      Senha);
  if (!x.iniciou || x.codigo != 0) {
    EsvaziaPasta(Pasta);
    return false;
  }
  // The program writes what the archive holds, whatever its list said.
  uint64_t escrito = 0;
  for (const auto& e : fs::recursive_directory_iterator(Pasta, ec))
    if (e.is_regular_file(ec)) escrito += e.file_size(ec);
  if (escrito > Maximo) {
    EsvaziaPasta(Pasta);
    throw DescompactadoExcedido(Maximo);
  }
  return true;
}

std::string VersaoModulo(std::string_view Nome) {
  // The build's version has up to four numbers; missing ones are 0.
  std::string version = ORVALUNE_VERSION;
  if (!version.empty()) {
    int dots = 0;
    for (char c : version) dots += c == '.';
    for (; dots < 3; ++dots) version += ".0";
  }
  if (IsBlank(Nome)) return version;
  return std::string(Nome) + " (" + version + ")";
}

// A file that can't be opened gives an empty string, just as an empty file does.
std::string LeArquivo(const fs::path& Arquivo) {
  std::ifstream in(Arquivo, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string VersaoArquivo(const fs::path& Arquivo) {
  try {
    std::ifstream in(Arquivo, std::ios::binary);
    if (!in) return "";
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The version resource starts with the UTF-16 key "VS_VERSION_INFO", followed (after padding)
    // by the fixed file information and its signature 0xFEEF04BD.
    std::string key;
    for (char c : std::string_view("VS_VERSION_INFO")) key += {c, '\0'};
    // The key's closing zero: 15 letters and this make 32 bytes.
    key += std::string(2, '\0');
    static const char kSignature[4] = {'\xBD', '\x04', '\xEF', '\xFE'};
    for (size_t p = data.find(key); p != std::string::npos; p = data.find(key, p + 1)) {
      size_t s = data.find(std::string_view(kSignature, 4), p + key.size());
      // The signature may start at most 4 bytes after the key, to allow for padding, and 16 bytes
      // from it must exist because the two words read below end there. Otherwise the next
      // occurrence of the key is tried.
      if (s == std::string::npos || s > p + key.size() + 4 || s + 16 > data.size()) continue;
      auto word = [&](size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at);
        // Little-endian. The top byte is widened before the shift, so a value of 128 or more
        // doesn't run into the sign of an int.
        return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
      };
      const uint32_t ms = word(s + 8), ls = word(s + 12);
      return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
             std::to_string(ls & 0xFFFF);
    }
  } catch (...) {
  }
  return "";
}

std::string NomeUsuarioServidor() {
  passwd pw{};
  passwd* result = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) != 0 || !result || !result->pw_name) return "Unknown";
  // pw_name points into buf, so the name is copied before the function returns. One longer than 20
  // characters becomes "Unknown" and is not cut.
  std::string name = result->pw_name;
  if (name.empty() || name.size() > 20) return "Unknown";
  return name;
}

std::string EnderecoServidor() {
  const std::string host = HostName();
  if (host.empty()) return "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // One socket type keeps getaddrinfo from repeating each address per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return "";
  std::string last;
  // With several IPv4 addresses the last one in the list is returned.
  for (addrinfo* a = list; a; a = a->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) last = text;
  }
  freeaddrinfo(list);
  return last;
}

std::string NomeComputador() {
  std::string host = HostName();
  // "srv01.rede.local" gives "srv01". Without a dot find returns npos and the whole name is kept,
  // up to the 15 characters below.
  host = host.substr(0, host.find('.'));
  return host.substr(0, 15);
}

const std::string& PastaModulo() {
  // Worked out once, on the first call, and then shared, so a later change of the current folder
  // has no effect on it.
  static const std::string pasta = [] {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no closing zero, so n sets the length. If it fails, the current folder stands
    // in.
    std::string p = n > 0 ? fs::path(std::string(exe, static_cast<size_t>(n))).parent_path().string()
                          : fs::current_path().string();
    if (p.empty() || p.back() != '/') p += '/';
    return p;
  }();
  return pasta;
}

// Splits at "/" only, unlike NomePasta, and text ending in "/" gives an empty name.
std::string NomeArquivoURL(std::string_view Caminho) {
  size_t p = Caminho.rfind('/');
  return std::string(p == std::string_view::npos ? Caminho : Caminho.substr(p + 1));
}

std::string PaginaPDF(const fs::path& PastaSessao, std::string_view UrlSessao, std::string_view UrlPdf,
                      std::string_view Titulo) {
  const DateTime now = DateTime::Now();
  char stamp[32];
  // Day, month, year, hour, minute and second make 14 digits, so the page's name changes with each
  // second.
  std::snprintf(stamp, sizeof stamp, "%02d%02d%04d%02d%02d%02d", now.date.Day(), now.date.Month(), now.date.Year(),
                now.time.Hour(), now.time.Minute(), now.time.Second());
  const std::string nome = std::string("pdfwrap_") + stamp + ".html";
  std::ofstream out(PastaSessao / nome, std::ios::binary | std::ios::trunc);
  out << "<!doctype html>\n"
      << "<html lang=\"pt-br\">\n"
      << "<head>\n"
      << "  <meta charset=\"utf-8\">\n"
      << "  <title>" << EscapeHtml(Titulo) << "</title>\n"
      << "  <style>body{margin:0;padding:0;height:100vh}</style>\n"
      << "</head>\n"
      << "<body>\n"
      << "  <embed src=\"" << EscapeHtml(UrlPdf) << "\" type=\"application/pdf\" width=\"100%\" height=\"100%\">\n"
      << "</body>\n"
      << "</html>\n";
  out.close();
  // Tested after close, because the last bytes are written there and a full disk may show only
  // then.
  if (!out) throw std::runtime_error("Não foi possível gravar " + (PastaSessao / nome).string() + ".");
  // The two parts are joined as they stand, so UrlSessao must bring its own final slash.
  return std::string(UrlSessao) + nome;
}

}  // namespace orv
