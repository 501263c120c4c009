/*
 * Computes the MD5 of a TISS message over the bytes of its declared encoding. The UTF-8 text is
 * converted first when ISO-8859-1 is asked for, then digested by OpenSSL and written as hex. Each
 * failure leaves through Falha, which gives the exceptions a common prefix.
 */
#include "billing/u_hash_tiss.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/base/charset.h"

namespace orv {
namespace {

[[noreturn]] void Falha(const std::string& causa) {
  throw std::runtime_error("Não foi possível calcular o hash da mensagem TISS: " + causa);
}

// The text in ISO-8859-1; a character it cannot hold is named with its position (1 = the first).
std::string EmLatin1(std::string_view texto) {
  try {
    return Utf8ToLatin1(texto);
  } catch (const CharsetError& e) {
    // Walks the text again to find the first character above 0xFF. posicao counts characters, not
    // bytes: in "aé€" the euro sign is reported at 3.
    size_t pos = 0, posicao = 0;
    while (pos < texto.size()) {
      ++posicao;
      if (NextCodePoint(texto, pos) > 0xFF) break;
    }
    Falha(std::string(e.what()) + " (posição " + std::to_string(posicao) + ")");
  }
}

}  // namespace

std::string HashMensagemTiss(std::string_view conteudo, std::string_view codificacao) {
  // Declared outside the branch because bytes may point into it until the digest is done.
  std::string latin1;
  std::string_view bytes = conteudo;
  if (codificacao == "ISO-8859-1") {
    latin1 = EmLatin1(conteudo);
    bytes = latin1;
  } else if (codificacao != "UTF-8") {
    Falha("codificação " + std::string(codificacao) + " desconhecida");
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &tamanho, EVP_md5(), nullptr) != 1 || tamanho != 16)
    Falha("o MD5 do OpenSSL falhou");
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < tamanho; ++i) {
    // High half first, so byte 0x0A becomes "0a" and keeps its leading zero.
    hex.push_back(kHex[md[i] >> 4]);
    hex.push_back(kHex[md[i] & 0xF]);
  }
  return hex;
}

}  // namespace orv
