// The session's dialogs: message boxes with an icon, confirmations that wait for the answer, the
// dialog assembled at run time, self-closing alerts, corner notices and the multi-line input box.
// Each is built from the ordinary forms and controls; the waiting ones run the session's nested loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv::web {

// Message kinds: 0 alert, 1 error, 2 information, 3 help.
inline constexpr const char* kPastaIcones = "../imgs/vantarel/icones/";
// The icon file of a message kind; empty for any other kind.
std::string IconeMensagem(int tipo);
// The box's HTML: the icon element, one blank, then `texto` escaped with its line breaks kept.
std::string HtmlMensagem(const std::string& texto, int tipo);
// Escapes `text` for HTML and turns CR, LF and CR LF into <br>.
std::string HtmlTexto(const std::string& text);

// Shows a message box with its OK button and returns at once.
void MessageBox(Session& session, const std::string& texto, int tipo);

// Confirmation buttons: a set in which Yes is bit 0, No bit 1, OK bit 2, Cancel bit 3.
enum BotoesDialogo : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbYesNo = 3, mbOKCancel = 12 };
// Dialog kinds: 0 warning, 1 error, 2 information, 3 confirmation, 4 custom.
// Waits for the answer: mrYes, mrNo, mrOk or mrCancel (closing the box is mrCancel); 0 when no button was
// asked for. `botao_padrao` is the 1-based position of the default button among those shown.
int MessageDlg(Session& session, const std::string& texto, int tipo, int botoes, int botao_padrao = 1);

// The run-time dialog: its buttons by kind (0 Sim, 1 Nao, 2 OK, 3 Repetir, 4 Cancelar, 5 Abortar,
// 6 Ignorar, 7 Sair) with the modal results 6, 7, 1, 4, 2, 3, 5, 8.
struct BotaoDialogo {
  const char* legenda;
  int resultado;
};
// The default caption and result of a button kind; kind 2 ("OK") for an unknown one.
BotaoDialogo BotaoPorTipo(int tipo);
// The picture of imlDialogos shown for a dialog kind.
int ImagemDialogo(int tipo_dialogo);

class TFormDialog : public Form {
 public:
  TFormDialog(const std::string& titulo, const std::string& texto, int marca, int tipo_dialogo,
              const std::vector<std::string>& legendas, const std::vector<int>& botoes);
  ~TFormDialog() override;
  std::function<void(int)> callback;
  Memo* MemoFormDialog = nullptr;
  std::vector<Button*> Botoes;
};

// Shows the run-time dialog modally and returns the button's result; `callback` also gets it when the
// dialog is destroyed.
int MostraDialogo(const std::string& titulo, const std::string& texto, std::function<void(int)> callback, int marca,
                  int tipo_dialogo, const std::vector<std::string>& legendas, const std::vector<int>& botoes);

// A self-closing alert (sweet-alert look). Kinds: 0 warning, 1 error, 2 information, 3 question,
// 4 success. With `tempo_ms` 0 it shows its confirm and close buttons and stays until closed.
void Alert(Session& session, const std::string& titulo, const std::string& texto, int tempo_ms, int largura,
           int tipo);

// The browser's notice library (humane.js). Texts go inside double quotes with each double quote
// written "&quot;".
struct humane {
  static void log(const std::string& text);
  static void info(const std::string& text);
  static void error(const std::string& text);
  static void success(const std::string& text);
  static void timeout(int milliseconds);
  static void waitForMove(bool on);
  static void clickToClose(bool on);
  // The notice text as it is sent.
  static std::string Quote(const std::string& text);
};

// A modal box asking for a multi-line text; empty after Cancel.
std::string InputMemo(Session& session, const std::string& titulo, const std::string& rotulo);
// A modal box asking for one line, shown with `valor`; true after OK with `valor` the typed text,
// false after Cancel with `valor` untouched.
bool InputQuery(Session& session, const std::string& titulo, const std::string& rotulo, std::string& valor);

}  // namespace orv::web
