/*
 * Loads a fixed-width file whole, brings it to one byte per character, and cuts it into lines that
 * are views into the loaded text. Proxima moves the current line, and Campo and Valor read fields
 * from it by position. ConfereLayout uses the same reader on a comma-separated layout file to
 * check a field table before its positions are relied on.
 */
#include "tables/u_arquivo_fixo.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "tables/u_regras_sigtap.h"

namespace orv {

std::optional<data::Variant> ComoTexto(const std::string& texto) { return data::Variant(texto); }

std::optional<data::Variant> ComoDescricao(const std::string& texto) {
  return data::Variant(UpperAscii(RemoveAcentos(texto)));
}

std::optional<data::Variant> ComoNome(const std::string& texto) { return data::Variant(RemoveAcentos(texto)); }

std::optional<data::Variant> ComoInteiro(const std::string& texto) {
  std::optional<int> n = NumeroSIGTAP(texto);
  // Text that gives no number becomes a null value, not nullopt, so the target is set to null
  // instead of being left alone.
  return n ? data::Variant(static_cast<int64_t>(*n)) : data::Variant::Null();
}

TArquivoFixo::TArquivoFixo(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + arquivo.filename().string() + ".");
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file sets the fail bit on buf, not on the input stream, so it passes here and gives
  // zero lines.
  if (in.bad()) throw std::runtime_error("Não foi possível ler o arquivo " + arquivo.filename().string() + ".");
  conteudo_ = buf.str();
  // A file saved again as UTF-8 (by an editor) would move every field after an accented letter by the
  // letter's extra bytes: it is read as the Windows-1252 text it was saved from.
  const bool marca = conteudo_.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (marca) conteudo_.erase(0, 3);
  const bool acima_de_ascii =
      std::any_of(conteudo_.begin(), conteudo_.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // Accented Windows-1252 text is rarely valid UTF-8, so it normally fails this test and keeps its
  // bytes. Plain ASCII is the same in both and needs no conversion.
  if (acima_de_ascii && IsValidUtf8(conteudo_)) {
    try {
      conteudo_ = Utf8ToWin1252(conteudo_);
    } catch (const CharsetError& e) {
      throw std::runtime_error("O arquivo " + arquivo.filename().string() +
                               " está em UTF-8 com caracteres que o Windows-1252 não tem: " + e.what() + ".");
    }
  }
  // The lines point into conteudo_, so it must have its final content before this loop and must
  // not change afterwards. "a\r\nb\n" gives the two lines "a" and "b"; a blank line in the middle
  // is kept, which keeps Linha() true to the file.
  std::string_view resto(conteudo_);
  while (!resto.empty()) {
    size_t fim = resto.find('\n');
    std::string_view linha = resto.substr(0, fim);
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    linhas_.push_back(linha);
    if (fim == std::string_view::npos) break;
    resto.remove_prefix(fim + 1);
  }
}

bool TArquivoFixo::Proxima() {
  // atual_ starts at -1, so the first call lands on the first line. At the end it stays on the
  // last line.
  if (atual_ + 1 >= Linhas()) return false;
  ++atual_;
  return true;
}

std::string TArquivoFixo::Texto() const {
  if (atual_ < 0 || atual_ >= Linhas()) return "";
  return Win1252ToUtf8(linhas_[atual_]);
}

std::string TArquivoFixo::Campo(int Inicio, int Tamanho) const {
  if (atual_ < 0 || atual_ >= Linhas()) return "";
  std::string_view linha = linhas_[atual_];
  // An 8-bit file: one byte per character.
  size_t de = static_cast<size_t>(Inicio - 1);
  if (de >= linha.size()) return "";
  // Inicio 11 with Tamanho 3 takes bytes 10 to 12 counted from zero; a line that ends inside the
  // field gives what it has.
  return Win1252ToUtf8(TrimView(linha.substr(de, static_cast<size_t>(Tamanho))));
}

std::optional<data::Variant> TArquivoFixo::Valor(const CampoFixo& campo) const {
  std::string texto = Campo(campo);
  return campo.Conversao ? campo.Conversao(texto) : data::Variant(texto);
}

std::string ConfereLayout(const std::filesystem::path& layout, const std::string& arquivo,
                          const std::vector<CampoFixo>& campos) {
  TArquivoFixo lido(layout);
  struct Coluna {
    std::string nome;
    int tamanho, inicio;
  };
  std::vector<Coluna> colunas;
  while (lido.Proxima()) {
    std::string linha = lido.Texto();
    std::vector<std::string> partes;
    std::stringstream ss(linha);
    for (std::string p; std::getline(ss, p, ',');) partes.push_back(Trim(p));
    // Blank lines and lines without name, width and start are passed over.
    if (partes.size() < 3) continue;
    try {
      colunas.push_back({UpperAscii(partes[0]), std::stoi(partes[1]), std::stoi(partes[2])});
    } catch (const std::exception&) {
      // The heading line.
    }
  }
  const std::string prefixo = "Layout de " + arquivo + " diferente do esperado: ";
  for (const CampoFixo& c : campos) {
    // A field without a column name has nothing to be matched by in the layout.
    if (!*c.Coluna) continue;
    const Coluna* achada = nullptr;
    for (const Coluna& col : colunas)
      if (col.nome == c.Coluna) achada = &col;
    if (!achada) return prefixo + c.Coluna + " não consta do layout.";
    if (achada->tamanho != c.Tamanho)
      return prefixo + c.Coluna + " com " + std::to_string(achada->tamanho) + " posições, esperado " +
             std::to_string(c.Tamanho) + ".";
    if (achada->inicio != c.Inicio)
      return prefixo + c.Coluna + " na posição " + std::to_string(achada->inicio) + ", esperado " +
             std::to_string(c.Inicio) + ".";
  }
  return "";
}

}  // namespace orv
