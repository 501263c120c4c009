// Turns database, dataset and run-time error texts into the fixed Portuguese messages users see.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace orv {

// Message box kinds of the error messages.
enum class TipoMensagem { Alerta = 0, Erro = 1, Informacao = 2, Ajuda = 3 };

struct MensagemErro {
  bool mostrar = false;  // false: nothing is shown
  std::string texto;     // line breaks are single carriage returns
  TipoMensagem tipo = TipoMensagem::Erro;
};

// What kind of exception reached the translator.
enum class ClasseErro {
  BancoDados,      // the dataset's and the database's errors
  Conversao,       // a text that is no number or date
  ViolacaoAcesso,  // a memory fault
  Outra,
};

// The rules of the handler of every exception that escapes an event handler.
MensagemErro TraduzErro(ClasseErro classe, const std::string& mensagem);
// The same, classifying the exception first. A silent abort gives nothing to show.
MensagemErro TraduzExcecao(const std::exception& e);
// The rules for a record that could not be posted or a change the database refused.
MensagemErro TraduzErroGravacao(const std::string& mensagem);

// What to do with a change the database refused: drop a deletion, keep the rest for correction.
enum class TReconcileAction { raCancel, raCorrect };
enum class TipoAtualizacao { Modificacao, Inclusao, Exclusao };
TReconcileAction AcaoConciliacao(TipoAtualizacao tipo);

// Shows a translated message; the session provides it (a message box with its icon).
using ExibeMensagem = std::function<void(const std::string& texto, TipoMensagem tipo)>;

void TrataErros(const std::exception& e, const ExibeMensagem& exibe);
void TrataErroGravacao(const std::string& mensagem, const ExibeMensagem& exibe);
void TrataErroAtualizacao(const std::string& mensagem, const ExibeMensagem& exibe);

}  // namespace orv
