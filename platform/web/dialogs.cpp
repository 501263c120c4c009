/*
 * Builds message, question and input boxes, and queues notices for the browser. MessageBox hands
 * its form to the session, while MessageDlg, MostraDialogo, InputMemo and InputQuery keep theirs
 * on the stack, wait in ShowModal and turn the modal result into their return value. Alert and the
 * humane functions build no form: they write a JSON operation and queue it on a session. Small
 * lookup functions map the numeric kinds to icons, titles, captions and results, with a fallback
 * for numbers outside their tables.
 */
#include "platform/web/dialogs.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/web/json_out.h"
#include "platform/web/session.h"
#include "platform/web/vantarel_controls.h"
#include "platform/base/text.h"

namespace orv::web {

namespace {

constexpr int kCinzaDialogo = 14408667;

// The icon file shown by a confirmation of each dialog kind.
std::string IconeDialogo(int tipo) {
  switch (tipo) {
    case 0: return IconeMensagem(0);
    case 1: return IconeMensagem(1);
    case 2: return IconeMensagem(2);
    case 3: return IconeMensagem(3);
    // An empty name tells MessageDlg to leave the image out and show the text alone.
    default: return {};
  }
}

const char* TituloDialogo(int tipo) {
  switch (tipo) {
    case 0: return "Aviso";
    case 1: return "Erro";
    case 2: return "Informação";
    case 3: return "Confirmação";
    default: return "Mensagem";
  }
}

void SendHumane(const char* fn, const std::string& text) {
  Session* s = Session::CurrentOrNull();
  // With no current session there is no queue to take the operation, so the notice is dropped
  // without an error.
  if (!s) return;
  JsonOut op;
  op.Obj().Field("op", "humane").Field("fn", fn).Field("text", text).EndObj();
  s->QueueOp(op.Take());
}

// `is_bool` picks the JSON type of the value: timeout(2500) goes out as the number 2500, while
// waitForMove(true) arrives here as 1 and goes out as true.
void SendHumaneOption(const char* key, int64_t number, bool is_bool) {
  Session* s = Session::CurrentOrNull();
  if (!s) return;
  JsonOut op;
  op.Obj().Field("op", "humane").Field("fn", "set").Field("key", key);
  if (is_bool) {
    op.Field("value", number != 0);
  } else {
    op.Field("value", number);
  }
  op.EndObj();
  s->QueueOp(op.Take());
}

}  // namespace

std::string IconeMensagem(int tipo) {
  switch (tipo) {
    case 0: return "ialert.png";
    case 1: return "ierro.png";
    case 2: return "iinfo.png";
    case 3: return "ihelp.png";
    default: return {};
  }
}

// Makes plain text fit for a label in HTML mode. Each input character is handled once, so the
// ampersand of an entity just written is not escaped again.
std::string HtmlTexto(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\r':
        out += "<br>";
        // A CR LF pair counts as one line break; without skipping the LF, each such line end would
        // show as two.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        break;
      case '\n': out += "<br>"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string HtmlMensagem(const std::string& texto, int tipo) {
  return "<img width=\"36px\" height=\"36px\" src=\"" + std::string(kPastaIcones) + IconeMensagem(tipo) +
         "\" align=\"middle\"> " + HtmlTexto(texto);
}

void MessageBox(Session& session, const std::string& texto, int tipo) {
  auto owned = std::make_unique<Form>("MessageBox");
  // The form has to outlive this call, so the session takes ownership and only a raw pointer stays
  // here for the setup below.
  Form* box = session.Adopt(std::move(owned));
  box->SetFreeOnClose(true);
  // A message of a tab's form closes with its tab.
  box->SetOwner(session.HostedFormAtWork());
  // Kinds 1 and 2 keep their own titles and the rest, 3 included, get "Aviso"; the icon still
  // follows `tipo`.
  box->SetCaption(TituloDialogo(tipo == 1 ? 1 : tipo == 2 ? 2 : 0));
  box->AddCls("orv-msgbox");
  auto* text = box->Add<Label>("lblMensagem", HtmlMensagem(texto, tipo));
  // The label needs HTML mode for the image and line breaks, which is why the message went through
  // HtmlTexto first.
  text->SetHtml(true);
  auto* bar = box->Add<TUniVantarelPanel>("pnlBotoes", Panel::Direction::kRow);
  auto* ok = bar->Add<Button>("btnOK", "OK");
  ok->AddCls("orv-default");
  ok->OnClick = [box] { box->Close(); };
  box->Show();
}

// `botoes` is a mask of mb bits, while `botao_padrao` is a position, counted from 1 among the
// buttons shown. With mbNo and mbCancel set, 2 marks "Cancelar"; 0 marks none.
int MessageDlg(Session& session, const std::string& texto, int tipo, int botoes, int botao_padrao) {
  (void)session;
  struct Opcao {
    int bit;
    const char* legenda;
    int resultado;
  };
  // The table's order is the order on screen, whichever bits are set.
  static const Opcao kOpcoes[] = {{mbYes, "Sim", mrYes}, {mbNo, "Não", mrNo}, {mbOK, "OK", mrOk},
                                  {mbCancel, "Cancelar", mrCancel}};
  // A mask with none of its four low bits set returns mrNone before a form is built.
  if ((botoes & 15) == 0) return mrNone;
  Form dlg("MessageDlg");
  dlg.SetCaption(TituloDialogo(tipo));
  dlg.AddCls("orv-msgbox");
  std::string icone = IconeDialogo(tipo);
  std::string html = icone.empty() ? HtmlTexto(texto)
                                   : "<img width=\"36px\" height=\"36px\" src=\"" + std::string(kPastaIcones) + icone +
                                         "\" align=\"middle\"> " + HtmlTexto(texto);
  auto* text = dlg.Add<Label>("lblMensagem", html);
  text->SetHtml(true);
  auto* bar = dlg.Add<TUniVantarelPanel>("pnlBotoes", Panel::Direction::kRow);
  int position = 0;
  for (const auto& o : kOpcoes) {
    if (!(botoes & o.bit)) continue;
    // Counted after the skip above, so buttons left out do not shift the default.
    ++position;
    auto* b = bar->Add<Button>(std::string("btn") + o.legenda, o.legenda);
    b->SetModalResult(o.resultado);
    if (position == botao_padrao) b->AddCls("orv-default");
    if (o.resultado == mrCancel) b->AddCls("orv-cancel");  // Esc presses it
  }
  return dlg.ShowModal();
}

// Gives the default caption and modal result for a button type. The type is the table index and
// differs from the result: type 0 is "Sim" with result 6, type 4 is "Cancelar" with result 2.
BotaoDialogo BotaoPorTipo(int tipo) {
  static const BotaoDialogo kBotoes[] = {{"Sim", 6}, {"Nao", 7},      {"OK", 1},      {"Repetir", 4},
                                         {"Cancelar", 2}, {"Abortar", 3}, {"Ignorar", 5}, {"Sair", 8}};
  // A type outside 0 to 7 becomes the "OK" button with result 1.
  if (tipo < 0 || tipo > 7) return kBotoes[2];
  return kBotoes[tipo];
}

// Translates a dialog kind into an index of the session's dialog image list; an unknown kind gets
// the same picture as kind 0.
int ImagemDialogo(int tipo_dialogo) {
  switch (tipo_dialogo) {
    case 0: return 4;
    case 1: return 2;
    case 2: return 0;
    case 3: return 3;
    case 4: return 5;
    case 5: return 6;
    case 6: return 1;
    default: return 4;
  }
}

TFormDialog::TFormDialog(const std::string& titulo, const std::string& texto, int marca, int tipo_dialogo,
                         const std::vector<std::string>& legendas, const std::vector<int>& botoes)
    : Form("FormDialogRunTime") {
  SetCaption(titulo);
  SetTag(marca);
  SetColor(kCinzaDialogo);
  SetNavigationKeys(true);
  // Up to three buttons keep the form's default width. Beyond that it grows by 90 for each 80-wide
  // button: four give 90 * 3 + 100 = 370, five give 460.
  if (botoes.size() > 3) SetWidth(90 * (static_cast<int>(botoes.size()) - 1) + 100);
  auto* corpo = Add<Panel>("pnlCorpo", Panel::Direction::kRow);
  auto* figura = corpo->Add<Image>("imgDialogo");
  figura->SetWidth(32);
  figura->SetHeight(32);
  figura->SetUrl(Session::Current().Single<TdmImg>().imlDialogos.Url(ImagemDialogo(tipo_dialogo)));
  MemoFormDialog = corpo->Add<Memo>("MemoFormDialog");
  MemoFormDialog->SetWidth(250);
  MemoFormDialog->SetHeight(145);
  MemoFormDialog->SetReadOnly(true);
  MemoFormDialog->SetColor(kCinzaDialogo);
  MemoFormDialog->AddCls("orv-bold");
  MemoFormDialog->SetText(texto);
  auto* barra = Add<TUniVantarelPanel>("pnlBotoes", Panel::Direction::kRow);
  for (size_t i = 0; i < botoes.size(); ++i) {
    BotaoDialogo tipo = BotaoPorTipo(botoes[i]);
    // `legendas` may be shorter than `botoes`. A caption that is absent or blank after trimming
    // falls back to the type's own, so captions {"Gravar", " "} with types {0, 1} show "Gravar"
    // and "Nao".
    std::string legenda = i < legendas.size() ? Trim(legendas[i]) : std::string();
    auto* b = barra->Add<Button>("btnDialogo" + std::to_string(i), legenda.empty() ? tipo.legenda : legenda);
    b->SetWidth(80);
    b->SetHeight(24);
    b->SetWaitText("Processando...");
    // The result comes from the type, not the caption, so a renamed "Sim" still answers 6.
    b->SetModalResult(tipo.resultado);
    // Esc presses "Cancelar"; a question without one waits for its answer.
    if (tipo.resultado == mrCancel) b->AddCls("orv-cancel");
    Botoes.push_back(b);
  }
}

// The callback runs as the dialog is destroyed, also when ShowModal ends by throwing, and receives
// the modal result held at that moment.
TFormDialog::~TFormDialog() {
  if (callback) {
    try {
      callback(GetModalResult());
    } catch (...) {
      // A destructor cannot pass the callback's failure on.
    }
  }
}

int MostraDialogo(const std::string& titulo, const std::string& texto, std::function<void(int)> callback, int marca,
                  int tipo_dialogo, const std::vector<std::string>& legendas, const std::vector<int>& botoes) {
  // Checked before the dialog is built, because its constructor takes the picture from the current
  // session.
  if (!Session::CurrentOrNull()) return mrNone;
  TFormDialog dlg(titulo, texto, marca, tipo_dialogo, legendas, botoes);
  dlg.callback = std::move(callback);
  // The return value is computed before `dlg` is destroyed, so the callback has finished by the
  // time the caller receives the result.
  return dlg.ShowModal();
}

void Alert(Session& session, const std::string& titulo, const std::string& texto, int tempo_ms, int largura,
           int tipo) {
  static const char* kTipos[] = {"warning", "error", "info", "question", "success"};
  JsonOut op;
  // A negative time is sent as 0, in step with the buttons below: 3000 gives a timer of 3000 and
  // no buttons, -1 gives a timer of 0 with buttons.
  op.Obj().Field("op", "alert").Field("title", titulo).Field("text", texto).Field("timer", std::max(0, tempo_ms));
  if (largura > 0) op.Field("width", largura);
  // A kind outside the table leaves the type out of the operation, as a width of 0 or less does
  // for the width.
  if (tipo >= 0 && tipo <= 4) op.Field("type", kTipos[tipo]);
  // Without a timer the alert stays until the user closes it, so it needs its buttons.
  op.Field("buttons", tempo_ms <= 0);
  op.EndObj();
  session.QueueOp(op.Take());
}

std::string humane::Quote(const std::string& text) {
  // humane.js shows its text as HTML: the markup characters arrive as entities.
  std::string out;
  // Unlike HtmlTexto, this leaves apostrophes and line breaks as they are.
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

void humane::log(const std::string& text) { SendHumane("log", Quote(text)); }
void humane::info(const std::string& text) { SendHumane("info", Quote(text)); }
void humane::error(const std::string& text) { SendHumane("error", Quote(text)); }
void humane::success(const std::string& text) { SendHumane("success", Quote(text)); }
void humane::timeout(int milliseconds) { SendHumaneOption("timeout", milliseconds, false); }
void humane::waitForMove(bool on) { SendHumaneOption("waitForMove", on, true); }
void humane::clickToClose(bool on) { SendHumaneOption("clickToClose", on, true); }

std::string InputMemo(Session& session, const std::string& titulo, const std::string& rotulo) {
  (void)session;
  Form dlg("frmInputMemo");
  dlg.SetCaption(titulo);
  dlg.SetWidth(360);
  dlg.SetHeight(190);
  auto* label = dlg.Add<Label>("lblRotulo", rotulo);
  label->SetWidth(328);
  auto* memo = dlg.Add<Memo>("Memo");
  memo->SetWidth(328);
  memo->SetHeight(60);
  auto* bar = dlg.Add<TUniVantarelPanel>("pnlBotoes", Panel::Direction::kRow);
  auto* ok = bar->Add<Button>("btnOK", "OK");
  ok->SetWidth(100);
  ok->SetHeight(30);
  ok->SetModalResult(mrOk);
  ok->AddCls("orv-default");
  auto* cancel = bar->Add<Button>("btnCancelar", "Cancelar");
  cancel->SetWidth(100);
  cancel->SetHeight(30);
  cancel->SetModalResult(mrCancel);
  cancel->AddCls("orv-cancel");
  // Any answer but OK returns an empty string, the same as OK on an empty memo, so the caller
  // cannot tell the two apart.
  if (dlg.ShowModal() != mrOk) return {};
  std::string text;
  for (const auto& line : memo->Lines()) text += (text.empty() ? "" : "\n") + line;
  return text;
}

bool InputQuery(Session& session, const std::string& titulo, const std::string& rotulo, std::string& valor) {
  (void)session;
  Form dlg("frmInputQuery");
  dlg.SetCaption(titulo);
  dlg.SetWidth(360);
  auto* label = dlg.Add<Label>("lblRotulo", rotulo);
  label->SetWidth(328);
  auto* edit = dlg.Add<Edit>("edValor");
  edit->SetWidth(328);
  // `valor` goes in as the initial text, so OK without typing hands the same text back.
  edit->SetText(valor);
  auto* bar = dlg.Add<TUniVantarelPanel>("pnlBotoes", Panel::Direction::kRow);
  auto* ok = bar->Add<Button>("btnInputOK", "OK");
  ok->SetModalResult(mrOk);
  ok->AddCls("orv-default");
  auto* cancel = bar->Add<Button>("btnInputCancelar", "Cancelar");
  cancel->SetModalResult(mrCancel);
  cancel->AddCls("orv-cancel");
  if (dlg.ShowModal() != mrOk) return false;
  // Written only after OK; on any other answer the caller's value stays untouched, and the bool
  // tells a cancel from an empty answer.
  valor = edit->Text();
  return true;
}

}  // namespace orv::web
