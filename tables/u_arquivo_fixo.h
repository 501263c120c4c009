// Fixed-width text files of the reference-table publishers: each file a table of fields (column of the
// publisher's layout, 1-based start and width in characters, target column, conversion), read in
// Windows-1252, and the check of a file's fields against the layout the package ships beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/variant.h"

namespace orv {

// A field's text (trimmed) made into the value stored; nullopt leaves the target as it is.
using ConversaoFixo = std::optional<data::Variant> (*)(const std::string& texto);

struct CampoFixo {
  const char* Coluna;   // name in the publisher's layout ("CO_GRUPO")
  int Inicio;           // 1-based character position
  int Tamanho;          // characters
  const char* Destino;  // target column; empty for a field the step reads by itself
  ConversaoFixo Conversao = nullptr;
  bool Chave = false;   // set only on an appended record
};

// The usual conversions: as read; descriptions (accents removed, letters a-z in upper case); names
// (accents removed); whole numbers (blank is null).
std::optional<data::Variant> ComoTexto(const std::string& texto);
std::optional<data::Variant> ComoDescricao(const std::string& texto);
std::optional<data::Variant> ComoNome(const std::string& texto);
std::optional<data::Variant> ComoInteiro(const std::string& texto);

// A fixed-width file held whole, read one line at a time.
class TArquivoFixo {
 public:
  // Throws std::runtime_error naming the file when it cannot be read. A file in UTF-8 (with or without
  // its mark) is read as the Windows-1252 it holds.
  explicit TArquivoFixo(const std::filesystem::path& arquivo);

  // Lines of the file (a last line break ends the last line; it opens no empty one).
  int Linhas() const { return static_cast<int>(linhas_.size()); }
  // Moves to the next line; false at the end.
  bool Proxima();
  // 1-based number of the current line.
  int Linha() const { return atual_ + 1; }
  // The current line as it is, untrimmed, in UTF-8.
  std::string Texto() const;
  // The characters at `Inicio` (1-based) for `Tamanho`, trimmed, in UTF-8; empty past the line's end.
  std::string Campo(int Inicio, int Tamanho) const;
  std::string Campo(const CampoFixo& campo) const { return Campo(campo.Inicio, campo.Tamanho); }
  // The converted value of `campo`, or nullopt when its conversion leaves the target alone.
  std::optional<data::Variant> Valor(const CampoFixo& campo) const;

 private:
  std::string conteudo_;
  std::vector<std::string_view> linhas_;
  int atual_ = -1;
};

// The field table's columns against the layout file `layout` (lines "Coluna,Tamanho,Inicio,Fim,Tipo"):
// empty when every column with a name is listed at the same start and width, else what differs,
// naming `arquivo` and the column. Throws std::runtime_error when the layout cannot be read.
std::string ConfereLayout(const std::filesystem::path& layout, const std::string& arquivo,
                          const std::vector<CampoFixo>& campos);

}  // namespace orv
