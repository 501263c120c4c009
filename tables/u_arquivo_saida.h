// Fixed-width files for outside bodies (SISAIH01, BPA, RAAS, CIHA): each record a table of fields
// (name, 1-based start, width, kind, fill character and side, source, cut or not) built in memory by
// one writer, and the file written in Windows-1252 under a temporary name, renamed when complete.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/variant.h"

namespace orv {

// A value that does not fit its field (too wide, negative, a character Windows-1252 lacks): the message
// names the record's owner and the field, and no file is made.
class ERecusaArquivo : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file could not be created, or not completed and renamed.
class EArquivoSaida : public std::runtime_error {
 public:
  enum class Etapa { Criar, Salvar };
  EArquivoSaida(Etapa etapa, const std::string& causa) : std::runtime_error(causa), etapa_(etapa) {}
  Etapa etapa() const { return etapa_; }

 private:
  Etapa etapa_;
};

enum class TipoSaida {
  Texto,     // as given (trimmed)
  Digitos,   // the digits of the value, every other character dropped
  Data,      // YYYYMMDD; empty when null
  Inteiro,   // the whole number in decimal digits; empty when null
  Constante  // written as given, untrimmed: the field's constant, or the block its rule builds (sub-records)
};

// What the writer needs to fit one value to its field.
struct FormatoSaida {
  std::string_view Nome;
  int Tamanho = 0;
  TipoSaida Tipo = TipoSaida::Texto;
  char Preenche = ' ';
  bool Esquerda = false;  // the fill goes before the value (numbers)
  bool Corta = false;     // a wider value keeps its first characters instead of being refused
};

// "<dono>: <texto> Nenhum arquivo foi gerado.", the form of every refusal.
std::string MensagemRecusa(std::string_view dono, std::string_view texto);

// The field's text for `valor` (UTF-8, exactly `Tamanho` characters, each one Windows-1252 holds).
// Throws ERecusaArquivo "<dono>: <campo> com N posições, o campo tem W. Nenhum arquivo foi gerado."
std::string FormataCampo(const FormatoSaida& formato, const data::Variant& valor, std::string_view dono);

// One field of a record whose values come from a context C: a constant, a rule over C, or else the
// column of C named as the field (C::Coluna(std::string_view) returning a data::Variant).
template <class C>
struct CampoSaida {
  const char* Nome;
  int Inicio;
  int Tamanho;
  TipoSaida Tipo;
  char Preenche = ' ';
  bool Esquerda = false;
  data::Variant (*Regra)(const C&) = nullptr;
  const char* Constante = nullptr;
  bool Corta = false;
};

template <class C>
struct LayoutSaida {
  const char* Nome;  // "registro 01"
  int Tamanho;       // characters before the line end
  std::vector<CampoSaida<C>> Campos;
};

// Empty when the fields run one after another from 1 to `tamanho` and each constant has its field's
// width; else what is wrong, naming `nome` and the field.
struct PosicaoCampo {
  std::string_view Nome;
  int Inicio, Tamanho;
  const char* Constante;
};
std::string ConfereCampos(std::string_view nome, int tamanho, const std::vector<PosicaoCampo>& campos);

template <class C>
std::string ConfereLayoutSaida(const LayoutSaida<C>& layout) {
  std::vector<PosicaoCampo> campos;
  for (const CampoSaida<C>& c : layout.Campos) campos.push_back({c.Nome, c.Inicio, c.Tamanho, c.Constante});
  return ConfereCampos(layout.Nome, layout.Tamanho, campos);
}

// The record of `layout` for `contexto`, in UTF-8; a refused value throws ERecusaArquivo naming `dono`.
template <class C>
std::string MontaRegistro(const LayoutSaida<C>& layout, const C& contexto, std::string_view dono) {
  std::string registro;
  registro.reserve(static_cast<size_t>(layout.Tamanho));
  for (const CampoSaida<C>& c : layout.Campos) {
    FormatoSaida f{c.Nome, c.Tamanho, c.Tipo, c.Preenche, c.Esquerda, c.Corta};
    if (c.Regra)
      registro += FormataCampo(f, c.Regra(contexto), dono);
    else if (c.Tipo == TipoSaida::Constante)
      registro += FormataCampo(f, data::Variant(c.Constante), dono);
    else
      registro += FormataCampo(f, contexto.Coluna(c.Nome), dono);
  }
  return registro;
}

// An outgoing file: records appended under a temporary name in the destination's folder, renamed to
// the destination only by Conclui. Dropped without Conclui (a refused value, an error), the temporary
// file goes and an older file of the destination's name stays as it was.
class TArquivoSaida {
 public:
  // Throws EArquivoSaida(Criar) when the temporary file cannot be created.
  explicit TArquivoSaida(std::filesystem::path destino);
  ~TArquivoSaida();
  TArquivoSaida(const TArquivoSaida&) = delete;
  TArquivoSaida& operator=(const TArquivoSaida&) = delete;

  // The record (UTF-8, as MontaRegistro gives it) in Windows-1252 followed by CR LF.
  void Grava(std::string_view registro);
  // Byte 26 after the last record when `fim_arquivo`, then closed and renamed; throws EArquivoSaida(Salvar).
  void Conclui(bool fim_arquivo);

  const std::filesystem::path& Destino() const { return destino_; }
  const std::filesystem::path& Temporario() const { return temporario_; }

 private:
  std::filesystem::path destino_, temporario_;
  std::ofstream saida_;
  bool concluido_ = false;
};

// Older files set aside while new ones of their names are written and their work is committed: Guarda
// moves an existing file of the name away (a name held by a folder or nothing stays as it is);
// Confirma drops what was set aside. Without Confirma the destructor removes the file now holding each
// name and puts the older one back, so a failed run leaves the folder as it was.
class TArquivosAnteriores {
 public:
  TArquivosAnteriores() = default;
  ~TArquivosAnteriores();
  TArquivosAnteriores(const TArquivosAnteriores&) = delete;
  TArquivosAnteriores& operator=(const TArquivosAnteriores&) = delete;

  // Throws EArquivoSaida(Criar) when the older file cannot be moved away.
  void Guarda(const std::filesystem::path& destino);
  void Confirma();

 private:
  struct Guardado {
    std::filesystem::path destino, anterior;  // `anterior` empty when there was no older file
  };
  std::vector<Guardado> guardados_;
  bool confirmado_ = false;
};

}  // namespace orv
