// The published TISS schemas, compiled into the program, and the validation of a message against its
// version's schema before it is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct TVersaoTiss;

// One refusal: the guide (index in guiasTISS, -1 outside one), the element path below it and why.
struct TErroValidacaoTiss {
  int guia = -1;
  std::string elemento;
  std::string motivo;
};

// The embedded file `nome` of the version's schema set (3.02.x with its own signature file); empty when
// the set has none of that name.
std::string_view ArquivoEsquemaTiss(const TVersaoTiss& versao, std::string_view nome);

// Compiles the version's schema unless this process already has; a schema that does not compile raises
// std::runtime_error "Esquema TISS da versão X indisponível: <causa>". Safe from several threads.
void PreparaEsquemaTiss(const TVersaoTiss& versao);

// The refusals of the serialised message `bytes` (ISO-8859-1) by its version's schema; empty when valid.
std::vector<TErroValidacaoTiss> ValidaMensagemTiss(const TVersaoTiss& versao, std::string_view bytes);

}  // namespace orv
