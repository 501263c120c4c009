// The shell's message boxes, confirmations, alerts, notices, wait mask and text input. Every message of
// the system reaches the user through these; all are silent outside a web session.
#pragma once

#include <optional>
#include <string>

namespace orv::web {
class Form;
}

namespace orv {

// Message kinds: 0 alert, 1 error, 2 information, 3 help. Returns at once.
void MostraMensagem(const std::string& Texto, int Tipo);
void MostraMensagemIcone(const std::string& Texto, int Tipo);

// Dialog kinds 0 warning, 1 error, 2 information, 3 confirmation, 4 custom; buttons: Yes bit 0, No bit 1,
// OK bit 2, Cancel bit 3 (3 is Yes and No). With BotaoPadrao2 the second button (No) is the default.
// Returns 6 Yes, 7 No, 1 OK, 2 Cancel; 0 outside a session or without a main form.
int MostraPergunta(const std::string& Texto, int Tipo, int Botoes, bool BotaoPadrao2);

// Alert kinds: 0 warning, 1 error, 2 information, 3 question, 4 success. TempoMs 0 keeps it until closed.
void MostraAlerta(const std::string& Titulo, const std::string& Texto, int TempoMs, int Largura, int Tipo);

// Notification kinds: 0 success, 1 error, 2 information, 3 log.
void MostraNotificacao(const std::string& Texto, int Tipo, int Tempo, bool EsperaMovimento, bool ClicarParaFechar);

// The form's wait mask with a running count: "Texto  ( a de b )". The total given once is kept per
// session for the calls that give only the count.
void MostraProgresso(web::Form* Formulario, bool Mostrar, const std::string& Texto, int Atual, int Total);

// What MostraProgresso does with the last total it was given: the mask text to show, or nullopt to hide it.
struct EstadoProgresso {
  int UltimoTotal = 0;
};
std::optional<std::string> PassoProgresso(EstadoProgresso& estado, bool Formulario, bool Mostrar,
                                          const std::string& Texto, int Atual, int Total);

// Asks for a multi-line text; empty after Cancel.
std::string InputMemo(const std::string& Titulo, const std::string& Rotulo);
// Asks for one line shown with `Valor`; false after Cancel (and outside a session).
bool InputQuery(const std::string& Titulo, const std::string& Rotulo, std::string& Valor);

}  // namespace orv
