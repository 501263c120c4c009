/*
 * Passes messages, questions, notices and input requests to the dialogs of the current web
 * session. Each function that shows something looks for the session first and, with none, returns
 * at once with an empty, zero or false result. The progress mask alone keeps state between calls:
 * one EstadoProgresso per session, from which PassoProgresso works out the text that
 * MostraProgresso puts on the form.
 */
#include "shell/u_mensagens.h"

#include "platform/web/dialogs.h"
#include "platform/web/form.h"
#include "platform/web/session.h"

namespace orv {

using web::Session;

void MostraMensagem(const std::string& Texto, int Tipo) {
  Session* s = Session::CurrentOrNull();
  if (!s) return;
  web::MessageBox(*s, Texto, Tipo);
}

void MostraMensagemIcone(const std::string& Texto, int Tipo) { MostraMensagem(Texto, Tipo); }

int MostraPergunta(const std::string& Texto, int Tipo, int Botoes, bool BotaoPadrao2) {
  Session* s = Session::CurrentOrNull();
  if (!s || !s->MainForm()) return 0;
  // The default button goes as a position counted from 1.
  return web::MessageDlg(*s, Texto, Tipo, Botoes, BotaoPadrao2 ? 2 : 1);
}

void MostraAlerta(const std::string& Titulo, const std::string& Texto, int TempoMs, int Largura, int Tipo) {
  Session* s = Session::CurrentOrNull();
  if (!s) return;
  web::Alert(*s, Titulo, Texto, TempoMs, Largura, Tipo);
}

void MostraNotificacao(const std::string& Texto, int Tipo, int Tempo, bool EsperaMovimento, bool ClicarParaFechar) {
  if (!Session::CurrentOrNull()) return;
  // The settings are made before the notice is raised. A Tipo outside 0 to 3 shows nothing.
  web::humane::timeout(Tempo);
  web::humane::waitForMove(EsperaMovimento);
  web::humane::clickToClose(ClicarParaFechar);
  switch (Tipo) {
    case 0: web::humane::success(Texto); break;
    case 1: web::humane::error(Texto); break;
    case 2: web::humane::info(Texto); break;
    case 3: web::humane::log(Texto); break;
    default: break;
  }
}

// With Total 50 and Atual 0 the text ends in "( 0 de 50 )" and 50 is kept; a later call with Atual
// 7 and Total 0 gives "( 7 de 50 )". With no total kept, the count stands for both: "( 7 de 7 )".
// Mostrar matters only when neither number is above zero.
std::optional<std::string> PassoProgresso(EstadoProgresso& estado, bool Formulario, bool Mostrar,
                                          const std::string& Texto, int Atual, int Total) {
  if (!Formulario) {
    estado.UltimoTotal = 0;
    return std::nullopt;
  }
  if (Total > 0) {
    estado.UltimoTotal = Total;
    int atual = Atual > 0 ? Atual : 0;
    return Texto + "  ( " + std::to_string(atual) + " de " + std::to_string(Total) + " )";
  }
  if (Atual > 0) {
    int total = estado.UltimoTotal > 0 ? estado.UltimoTotal : Atual;
    return Texto + "  ( " + std::to_string(Atual) + " de " + std::to_string(total) + " )";
  }
  if (Mostrar) return Texto;
  return std::nullopt;
}

void MostraProgresso(web::Form* Formulario, bool Mostrar, const std::string& Texto, int Atual, int Total) {
  Session* s = Session::CurrentOrNull();
  if (!s) return;
  auto& estado = s->Single<EstadoProgresso>();
  // Runs before the form is tested, so that a call without a form still resets the kept total.
  auto texto = PassoProgresso(estado, Formulario != nullptr, Mostrar, Texto, Atual, Total);
  if (!Formulario) return;
  // The old mask goes in either case, so a nullopt text leaves the form unmasked.
  Formulario->HideMask();
  if (texto) Formulario->ShowMask(*texto);
  // Long loops call this between rows: the browser sees the count now, not when the loop ends.
  s->Synchronize();
}

std::string InputMemo(const std::string& Titulo, const std::string& Rotulo) {
  Session* s = Session::CurrentOrNull();
  if (!s) return {};
  return web::InputMemo(*s, Titulo, Rotulo);
}

bool InputQuery(const std::string& Titulo, const std::string& Rotulo, std::string& Valor) {
  Session* s = Session::CurrentOrNull();
  if (!s) return false;
  return web::InputQuery(*s, Titulo, Rotulo, Valor);
}

}  // namespace orv
