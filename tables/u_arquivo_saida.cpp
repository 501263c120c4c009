/*
 * Builds fixed-width field text and puts finished files in place without leaving half-written ones
 * under the final name. FormataCampo turns a value into text, fits it to the width and refuses
 * what the field cannot hold; ConfereCampos checks that a record's fields join up. TArquivoSaida
 * writes records to a temporary file that Conclui renames. TArquivosAnteriores covers a run of
 * several files: call Guarda for a name before its new file is renamed into place, and Confirma
 * once the whole run has succeeded, or its destructor undoes the run.
 */
#include "tables/u_arquivo_saida.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include <unistd.h>

#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv {

std::string MensagemRecusa(std::string_view dono, std::string_view texto) {
  return std::string(dono) + ": " + std::string(texto) + " Nenhum arquivo foi gerado.";
}

namespace {

std::string Recusa(std::string_view dono, std::string_view texto) { return MensagemRecusa(dono, texto); }

std::string TextoDoValor(const FormatoSaida& f, const data::Variant& valor, std::string_view dono) {
  // Null becomes empty text, which FormataCampo then widens to a field made wholly of the fill
  // character.
  if (valor.IsNull()) return "";
  switch (f.Tipo) {
    case TipoSaida::Data: {
      Date d;
      if (valor.kind() == data::Variant::Kind::Date)
        d = valor.AsDate();
      else if (valor.kind() == data::Variant::Kind::DateTime)
        d = valor.AsDateTime().date;
      else {
        std::string t = Trim(valor.AsString());
        // A blank date given as text counts as null, not as an invalid date.
        if (t.empty()) return "";
        std::optional<Date> lida = Date::ParseBR(t);
        if (!lida) throw ERecusaArquivo(Recusa(dono, std::string(f.Nome) + " não é uma data (" + t + ")."));
        d = *lida;
      }
      return ComZeros(d.Year(), 4) + ComZeros(d.Month(), 2) + ComZeros(d.Day(), 2);
    }
    case TipoSaida::Inteiro: {
      int64_t n;
      if (valor.kind() == data::Variant::Kind::String) {
        std::string t = Trim(valor.StringRef());
        if (t.empty()) return "";
        std::optional<int> lido = TryStrToInt(t);
        if (!lido) throw ERecusaArquivo(Recusa(dono, std::string(f.Nome) + " não é um número inteiro (" + t + ")."));
        n = *lido;
      } else {
        n = valor.AsInt64();
      }
      // A sign has no place in a filled number: -5 with zeros on the left in four positions would
      // read 00-5.
      if (n < 0) throw ERecusaArquivo(Recusa(dono, std::string(f.Nome) + " negativo (" + std::to_string(n) + ")."));
      return std::to_string(n);
    }
    case TipoSaida::Digitos:
      return SomenteNumeros(valor.AsString());
    case TipoSaida::Texto:
    case TipoSaida::Constante:
      break;
  }
  return valor.kind() == data::Variant::Kind::String ? valor.StringRef() : valor.AsString();
}

// The first character of `texto` that Windows-1252 lacks; empty when there is none.
std::string CaractereSemWin1252(std::string_view texto) {
  // Plain ASCII, most values, is all in Windows-1252.
  if (std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return "";
  // Converting one code point at a time lets the refusal name the exact character that has no
  // counterpart.
  size_t pos = 0;
  while (pos < texto.size()) {
    size_t inicio = pos;
    NextCodePoint(texto, pos);
    std::string_view um = texto.substr(inicio, pos - inicio);
    try {
      Utf8ToWin1252(um);
    } catch (const CharsetError&) {
      return std::string(um);
    }
  }
  return "";
}

}  // namespace

std::string FormataCampo(const FormatoSaida& f, const data::Variant& valor, std::string_view dono) {
  // A constant keeps its outer spaces because they are part of its layout.
  std::string texto = f.Tipo == TipoSaida::Constante ? TextoDoValor(f, valor, dono) : Trim(TextoDoValor(f, valor, dono));
  size_t tamanho = static_cast<size_t>(f.Tamanho);
  size_t largura = Utf8Length(texto);
  // Width is counted in characters, not UTF-8 bytes, since each character becomes one byte in the
  // file. The cut comes before the character check, so a character that falls in the cut part does
  // not cause a refusal.
  if (largura > tamanho) {
    if (!f.Corta)
      throw ERecusaArquivo(Recusa(dono, std::string(f.Nome) + " com " + std::to_string(largura) +
                                            " posições, o campo tem " + std::to_string(f.Tamanho) + "."));
    texto = Utf8Left(texto, tamanho);
    largura = tamanho;
  }
  std::string falta = CaractereSemWin1252(texto);
  if (!falta.empty())
    throw ERecusaArquivo(
        Recusa(dono, std::string(f.Nome) + " tem o caractere \"" + falta + "\", que o arquivo (Windows-1252) não comporta."));
  // The number 42 in five positions, filled with zeros on the left, gives 00042; filled with
  // spaces on the right it gives 42 and three spaces.
  std::string enchimento(tamanho - largura, f.Preenche);
  return f.Esquerda ? enchimento + texto : texto + enchimento;
}

// proximo is the position where the next field has to start. Fields at 1 with width 2 and at 3
// with width 8 move it from 1 to 3 to 11, which fits a record of 10. A gap and an overlap both
// show up as a wrong start.
std::string ConfereCampos(std::string_view nome, int tamanho, const std::vector<PosicaoCampo>& campos) {
  int proximo = 1;
  for (const PosicaoCampo& c : campos) {
    std::string campo = std::string(nome) + ", " + std::string(c.Nome);
    if (c.Inicio != proximo)
      return campo + ": começa na posição " + std::to_string(c.Inicio) + ", esperada " + std::to_string(proximo) + ".";
    // A zero width would leave proximo where it was and slip through the other checks.
    if (c.Tamanho < 1) return campo + ": sem posições.";
    if (c.Constante && static_cast<int>(Utf8Length(c.Constante)) != c.Tamanho)
      return campo + ": constante de " + std::to_string(Utf8Length(c.Constante)) + " posições num campo de " +
             std::to_string(c.Tamanho) + ".";
    proximo += c.Tamanho;
  }
  if (proximo - 1 != tamanho)
    return std::string(nome) + ": os campos vão até a posição " + std::to_string(proximo - 1) + ", o registro tem " +
           std::to_string(tamanho) + ".";
  return "";
}

TArquivoSaida::TArquivoSaida(std::filesystem::path destino) : destino_(std::move(destino)) {
  static std::atomic<unsigned> contador{0};
  // The process id and the counter keep simultaneous writers of one destination apart. The
  // temporary file sits in the destination's folder so that the final rename does not have to
  // cross file systems.
  temporario_ = destino_.parent_path() / ("." + destino_.filename().string() + "." + std::to_string(::getpid()) +
                                          "-" + std::to_string(++contador) + ".tmp");
  saida_.open(temporario_, std::ios::binary | std::ios::trunc);
  if (!saida_)
    throw EArquivoSaida(EArquivoSaida::Etapa::Criar, "não foi possível criar " + temporario_.string());
}

TArquivoSaida::~TArquivoSaida() {
  if (concluido_) return;
  saida_.close();
  // The error code form is used because a destructor must not throw; a failed removal is ignored.
  std::error_code ec;
  std::filesystem::remove(temporario_, ec);
}

void TArquivoSaida::Grava(std::string_view registro) {
  std::string bytes = Utf8ToWin1252(registro);
  bytes += "\r\n";
  saida_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!saida_) throw EArquivoSaida(EArquivoSaida::Etapa::Salvar, "falha ao gravar " + temporario_.string());
}

void TArquivoSaida::Conclui(bool fim_arquivo) {
  if (fim_arquivo) saida_.put('\x1A');
  // Closing flushes what is still buffered, so a full disk may show only here. The state is tested
  // after it and before the rename, which keeps an incomplete file from taking the final name.
  saida_.close();
  if (!saida_) throw EArquivoSaida(EArquivoSaida::Etapa::Salvar, "falha ao fechar " + temporario_.string());
  std::error_code ec;
  std::filesystem::rename(temporario_, destino_, ec);
  if (ec) throw EArquivoSaida(EArquivoSaida::Etapa::Salvar, "falha ao renomear para " + destino_.string() + ": " + ec.message());
  // Set last, so that after a failure above the destructor still removes the temporary file.
  concluido_ = true;
}

namespace {

std::atomic<unsigned> contador_arquivo_saida{0};

// A hidden name beside `destino`, unique in this process.
std::filesystem::path NomeOculto(const std::filesystem::path& destino, const char* sufixo) {
  return destino.parent_path() / ("." + destino.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                  std::to_string(++contador_arquivo_saida) + sufixo);
}

}  // namespace

void TArquivosAnteriores::Guarda(const std::filesystem::path& destino) {
  // A second call for the same name would find the run's own new file and set it aside as if it
  // were the older one.
  for (const Guardado& g : guardados_)
    if (g.destino == destino) return;
  std::error_code ec;
  Guardado g{destino, {}};
  // symlink_status does not follow links, so a symbolic link, like a folder, is not moved.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(destino, ec))) {
    g.anterior = NomeOculto(destino, ".ant");
    std::filesystem::rename(destino, g.anterior, ec);
    if (ec)
      throw EArquivoSaida(EArquivoSaida::Etapa::Criar,
                          "não foi possível guardar " + destino.string() + ": " + ec.message());
  }
  // Names with no older file are listed too, so that undoing the run removes the new file. A
  // failed move throws before this point, and the untouched older file is then not removed by the
  // destructor.
  guardados_.push_back(std::move(g));
}

void TArquivosAnteriores::Confirma() {
  // From here the new files stand: a set-aside file that cannot be removed stays under its hidden
  // name and nothing is rolled back.
  confirmado_ = true;
  for (const Guardado& g : guardados_) {
    std::error_code ec;
    if (!g.anterior.empty()) std::filesystem::remove(g.anterior, ec);
  }
}

TArquivosAnteriores::~TArquivosAnteriores() {
  if (confirmado_) return;
  for (const Guardado& g : guardados_) {
    std::error_code ec;
    // Only a file of the run is removed; a folder holding the name was never touched.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(g.destino, ec)))
      std::filesystem::remove(g.destino, ec);
    // The older file returns after the new one is gone; where there was none, the name is left
    // free.
    if (!g.anterior.empty()) std::filesystem::rename(g.anterior, g.destino, ec);
  }
}

}  // namespace orv
