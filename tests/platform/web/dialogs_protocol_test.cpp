// Message boxes, confirmations, the run-time dialog, alerts, notices and the text input box over the
// protocol: what the browser is shown and what the waiting handler gets back.
#include <gtest/gtest.h>

#include "platform/web/dialogs.h"
#include "tests/platform/web/test_client.h"

namespace orv::web {
namespace {

using test::TestClient;

// A main form whose button runs `ask` and keeps its answer.
class TfrmPrincipalDialogsProtocolTest : public Form {
 public:
  explicit TfrmPrincipalDialogsProtocolTest(std::function<int()> ask) : Form("frmPrincipal") {
    auto* b = Add<Button>("btnPergunta", "Perguntar");
    // resposta changes only when ask returns, so while a dialog holds the handler it keeps its
    // earlier value.
    b->OnClick = [this, ask] { resposta = ask(); };
  }
  int resposta = -1;
};

struct Dialogs : ::testing::Test {
  TfrmPrincipalDialogsProtocolTest* main = nullptr;
  std::unique_ptr<TestClient> c;
  // Not in SetUp, because each test supplies its own ask. The lambda keeps a copy of it, and main
  // is set when the session builds the form.
  void Start(std::function<int()> ask) {
    c = std::make_unique<TestClient>([this, ask](Session&, const QueryParams&) {
      auto f = std::make_unique<TfrmPrincipalDialogsProtocolTest>(ask);
      main = f.get();
      return f;
    });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnPergunta"); }));
  }
  // Reads the answer inside Run, as the tests do for other values the handlers write; -1 means no
  // click has been answered yet.
  int Answer() {
    int r = -1;
    c->Run([&] { r = main->resposta; });
    return r;
  }
  bool HasCls(const std::string& name, const std::string& cls) {
    auto v = c->Prop(name, "cls");
    // A prop that is not an array, such as null, counts as not having the class.
    return v.is_array() && std::find(v.begin(), v.end(), cls) != v.end();
  }
  std::vector<nlohmann::json> OpsOf(const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (auto& op : c->Ops()) {
      if (op["op"] == kind) out.push_back(op);
    }
    return out;
  }
};

TEST_F(Dialogs, ConfirmationsReturnTheButtonPressed) {
  struct Case {
    int botoes;
    int padrao;
    const char* pressed;
    const char* default_button;
    int result;
  };
  // padrao counts buttons from 1: with mbYesNo, 2 makes btnNão the default. Two rows press a
  // button other than the default, so the result has to come from the press.
  const Case cases[] = {
      {mbYesNo, 1, "btnSim", "btnSim", mrYes},   {mbYesNo, 2, "btnNão", "btnNão", mrNo},
      {mbYesNo, 2, "btnSim", "btnNão", mrYes},   {mbOKCancel, 1, "btnCancelar", "btnOK", mrCancel},
      {mbOK, 1, "btnOK", "btnOK", mrOk},
  };
  // ask captures these by reference, so one handler serves every row once Run has changed them.
  int botoes = 0, padrao = 0;
  Start([&] { return MessageDlg(Session::Current(), "Confirma a exclusão?", 3, botoes, padrao); });
  for (const auto& cs : cases) {
    c->Run([&] {
      botoes = cs.botoes;
      padrao = cs.padrao;
    });
    c->Click("btnPergunta");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has(cs.pressed); })) << cs.pressed;
    EXPECT_TRUE(HasCls(cs.default_button, "orv-default")) << cs.default_button;
    c->Click(cs.pressed);
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has(cs.pressed); }));
    // The button can leave the screen before the handler has finished; the wait for idle lets
    // resposta be written first.
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(Answer(), cs.result) << cs.pressed;
  }
}

TEST_F(Dialogs, AConfirmationClosedWithoutAButtonIsCancelAndNoButtonsIsZero) {
  int botoes = mbYesNo;
  Start([&] { return MessageDlg(Session::Current(), "Sair?", 3, botoes); });
  c->Click("btnPergunta");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("MessageDlg"); }));
  // Closes the dialog itself instead of pressing a button; the waiting MessageDlg then returns
  // mrCancel, although mbYesNo offers no cancel button.
  c->Send(c->Id("MessageDlg"), "close");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("MessageDlg"); }));
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(Answer(), mrCancel);
  // With no buttons nothing is pressed here and the session still goes idle, so MessageDlg returns
  // 0 without waiting for an answer.
  botoes = 0;
  c->Click("btnPergunta");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(Answer(), 0);
}

TEST_F(Dialogs, MessageBoxesShowTheEscapedTextAfterTheKindsIcon) {
  // The pair \r\n becomes a single line break and a lone \r another, while the angle brackets and
  // quotes of the text are escaped.
  EXPECT_EQ(HtmlMensagem("a<b>\r\n\"c\"\rd", 1),
            "<img width=\"36px\" height=\"36px\" src=\"../imgs/vantarel/icones/ierro.png\" align=\"middle\"> "
            "a&lt;b&gt;<br>&quot;c&quot;<br>d");
  // An unknown kind points at the folder alone.
  EXPECT_NE(HtmlMensagem("x", 5).find("src=\"../imgs/vantarel/icones/\""), std::string::npos);
  const char* icons[] = {"ialert.png", "ierro.png", "iinfo.png", "ihelp.png"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(IconeMensagem(k), icons[k]);

  Start([&] {
    MessageBox(Session::Current(), "Gravado!", 2);
    return 1;
  });
  c->Click("btnPergunta");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("lblMensagem"); }));
  EXPECT_EQ(Answer(), 1);  // the handler did not wait
  EXPECT_NE(c->Text("lblMensagem").find("iinfo.png\" align=\"middle\"> Gravado!"), std::string::npos);
  EXPECT_EQ(c->Prop("lblMensagem", "html"), true);
  c->Click("btnOK");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("lblMensagem"); }));
}

TEST_F(Dialogs, TheRunTimeDialogTakesCaptionsAndResultsByButtonKind) {
  std::vector<std::string> legendas = {"Substituir", "Novo", "Cancelar"};
  // Kinds, matched with the captions by position. The kind alone fixes the result: 0 gives 6, 1
  // gives 7 and 4 gives 2, whatever the caption says.
  std::vector<int> botoes = {0, 1, 4};
  int devolvido = -1;
  Start([&] {
    return MostraDialogo("Layout", "Substituir o layout selecionado?", [&](int r) { devolvido = r; }, 7, 3, legendas,
                         botoes);
  });
  const std::pair<const char*, int> expected[] = {{"Substituir", 6}, {"Novo", 7}, {"Cancelar", 2}};
  for (int i = 0; i < 3; ++i) {
    c->Click("btnPergunta");
    std::string name = "btnDialogo" + std::to_string(i);
    ASSERT_TRUE(c->WaitFor([&] { return c->Has(name) && c->Has("btnDialogo2"); }));
    EXPECT_EQ(c->Text("btnDialogo0"), "Substituir");
    EXPECT_EQ(c->Text("btnDialogo1"), "Novo");
    EXPECT_EQ(c->Text(name), expected[i].first);
    c->Click(name);
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnDialogo0"); }));
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(Answer(), expected[i].second);
    int cb = 0;
    c->Run([&] { cb = devolvido; });
    EXPECT_EQ(cb, expected[i].second);  // the callback heard it when the dialog went
  }
}

TEST_F(Dialogs, ButtonKindsCaptionsAndPictures) {
  // The row's position is the kind: kind 4 is Cancelar with result 2, kind 7 is Sair with result
  // 8.
  const std::pair<const char*, int> kinds[] = {{"Sim", 6},      {"Nao", 7},     {"OK", 1},      {"Repetir", 4},
                                               {"Cancelar", 2}, {"Abortar", 3}, {"Ignorar", 5}, {"Sair", 8}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_STREQ(BotaoPorTipo(k).legenda, kinds[k].first);
    EXPECT_EQ(BotaoPorTipo(k).resultado, kinds[k].second);
  }
  const int pictures[] = {4, 2, 0, 3, 5, 6, 1};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(ImagemDialogo(k), pictures[k]);
  // A kind outside the table gets picture 4, the same as kind 0.
  EXPECT_EQ(ImagemDialogo(9), 4);

  // A caption list shorter than the buttons, and a blank caption, leave the default captions.
  std::vector<std::string> legendas = {"Tentar", " "};
  // Button 0 takes "Tentar"; button 1 has a blank caption, so kind 5 gives "Abortar"; buttons 2
  // and 3 have none, so kinds 7 and 2 give "Sair" and "OK".
  std::vector<int> botoes = {3, 5, 7, 2};
  Start([&] { return MostraDialogo("T", "x", nullptr, 0, 1, legendas, botoes); });
  c->Click("btnPergunta");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnDialogo3"); }));
  EXPECT_EQ(c->Text("btnDialogo0"), "Tentar");
  EXPECT_EQ(c->Text("btnDialogo1"), "Abortar");
  EXPECT_EQ(c->Text("btnDialogo2"), "Sair");
  EXPECT_EQ(c->Text("btnDialogo3"), "OK");
  EXPECT_EQ(c->Prop("FormDialogRunTime", "w"), 90 * 3 + 100);  // more than three buttons widen it
  EXPECT_EQ(c->Text("MemoFormDialog"), "x");
  c->Click("btnDialogo2");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(Answer(), 8);
}

TEST_F(Dialogs, AlertsAndNotices) {
  Start([&] {
    Session& s = Session::Current();
    // A timer of 0 leaves the alert with buttons; the next one, with 3000, has none. The last
    // argument picks the type, 0 for warning and 4 for success.
    Alert(s, "Aviso", "Sem registros", 0, 300, 0);
    Alert(s, "Pronto", "Gravado", 3000, 0, 4);
    humane::timeout(2500);
    humane::clickToClose(true);
    humane::error("Campo \"Nome\" <obrigatório>");
    return 0;
  });
  c->Click("btnPergunta");
  ASSERT_TRUE(c->WaitIdle());
  auto alerts = OpsOf("alert");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]["buttons"], true);
  EXPECT_EQ(alerts[0]["type"], "warning");
  EXPECT_EQ(alerts[0]["width"], 300);
  EXPECT_EQ(alerts[1]["buttons"], false);
  EXPECT_EQ(alerts[1]["timer"], 3000);
  EXPECT_EQ(alerts[1]["type"], "success");
  // The two settings travel as operations of their own, in call order, ahead of the message, whose
  // quotes and angle brackets arrive escaped.
  auto notices = OpsOf("humane");
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0]["key"], "timeout");
  EXPECT_EQ(notices[0]["value"], 2500);
  EXPECT_EQ(notices[1]["value"], true);
  EXPECT_EQ(notices[2]["fn"], "error");
  EXPECT_EQ(notices[2]["text"], "Campo &quot;Nome&quot; &lt;obrigatório&gt;");
}

TEST_F(Dialogs, InputMemoGivesTheLinesAfterOkAndNothingAfterCancel) {
  std::string typed;
  Start([&] {
    typed = InputMemo(Session::Current(), "Observação", "Digite a observação:");
    return 0;
  });
  // OK comes first so that typed holds text when Cancel is tried: the empty string must then
  // replace it, not merely be left over.
  for (const char* button : {"btnOK", "btnCancelar"}) {
    c->Click("btnPergunta");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("Memo"); }));
    EXPECT_EQ(c->Text("lblRotulo"), "Digite a observação:");
    // The memo's text travels with the click, for both buttons, so Cancel has text to throw away.
    c->Send(c->Id(button), "click", "", {{c->Id("Memo"), "linha 1\nlinha 2"}});
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("Memo"); }));
    ASSERT_TRUE(c->WaitIdle());
    std::string got;
    c->Run([&] { got = typed; });
    EXPECT_EQ(got, std::string(button) == "btnOK" ? "linha 1\nlinha 2" : "") << button;
  }
}

}  // namespace
}  // namespace orv::web
