// The session runtime through its protocol: events, modal loops, refusals, push, timers, posted work.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <thread>

#include "platform/web/controls.h"
#include "platform/web/dialogs.h"
#include "platform/web/form.h"
#include "platform/web/session_loop.h"
#include "tests/platform/web/test_client.h"

namespace orv::web {
namespace {

using test::TestClient;

// A question asked modally: "Sim" and "Não" close it with their results; "Mais" asks a second one.
class TfrmPergunta : public Form {
 public:
  // The name is a parameter because two questions can be open at once, the second created by the
  // first, and the tests tell them apart as "frmPergunta" and "frmSegunda".
  explicit TfrmPergunta(std::string name) : Form(std::move(name)) {
    SetCaption("Pergunta");
    lblResposta = Add<Label>("lblResposta");
    btnSim = Add<Button>("btnSim", "Sim");
    // The handlers print the result as a number: this one shows up as 6 in "resposta=6", and the
    // "Não" result as 7 in "segunda=7".
    btnSim->SetModalResult(mrYes);
    btnNao = Add<Button>("btnNao", "Não");
    btnNao->SetModalResult(mrNo);
    btnMais = Add<Button>("btnMais", "Mais");
    // ShowModal blocks inside this click until the second question is answered, so both questions'
    // handlers are then on the same stack. The first question's label is written after that, once
    // its own loop is running again.
    btnMais->OnClick = [this] {
      TfrmPergunta segunda("frmSegunda");
      int r = segunda.ShowModal();
      lblResposta->SetCaption("segunda=" + std::to_string(r));
    };
    btnAviso = Add<Button>("btnAviso", "Aviso");
    btnAviso->OnClick = [this] { MessageBox(GetSession(), "sobre a pergunta", 2); };
  }
  Label* lblResposta;
  Button* btnSim;
  Button* btnNao;
  Button* btnMais;
  Button* btnAviso;
};

// Main form for most of the tests, with one button per scenario. Its fields are public so that a
// test can reach the controls directly, which it does through work run on the session.
class TfrmTeste : public Form {
 public:
  TfrmTeste() : Form("frmTeste") {
    SetCaption("Teste");
    edtNome = Add<Edit>("edtNome");
    lblSaida = Add<Label>("lblSaida");
    btnCopiar = Add<Button>("btnCopiar", "Copiar");
    btnCopiar->OnClick = [this] { lblSaida->SetCaption("copiado: " + edtNome->Text()); };
    btnPerguntar = Add<Button>("btnPerguntar", "Perguntar");
    btnPerguntar->OnClick = [this] {
      // The question lives on this handler's stack for the whole wait, so its label can still be
      // read after ShowModal returns. Leaving the handler destroys it, and with that its controls
      // leave the page.
      TfrmPergunta pergunta("frmPergunta");
      int r = pergunta.ShowModal();
      lblSaida->SetCaption("resposta=" + std::to_string(r) + " " + pergunta.lblResposta->Caption());
    };
    btnAvisoPrincipal = Add<Button>("btnAvisoPrincipal", "Aviso");
    btnAvisoPrincipal->OnClick = [this] { MessageBox(GetSession(), "antes da pergunta", 2); };
    pnlEscondido = Add<Panel>("pnlEscondido");
    // The button itself stays visible and enabled. A test hides the panel around it, so refusing
    // the click depends on looking at the parents and not just at the target.
    btnEscondido = pnlEscondido->Add<Button>("btnEscondido", "x");
    // The hidden and the disabled button share this counter, so a single check for 0 proves that
    // neither handler ran.
    btnEscondido->OnClick = [this] { ++cliques_escondidos; };
    btnDesabilitado = Add<Button>("btnDesabilitado", "y");
    btnDesabilitado->OnClick = [this] { ++cliques_escondidos; };
    btnDesabilitado->SetEnabled(false);
    edtSomenteLeitura = Add<Edit>("edtSomenteLeitura");
    edtSomenteLeitura->SetText("fixo");
    edtSomenteLeitura->SetReadOnly(true);
    btnFalha = Add<Button>("btnFalha", "Falha");
    // Two tests compare this text exactly, one in its exception handler and one in the notice sent
    // to the page; change them together.
    btnFalha->OnClick = [] { throw std::runtime_error("Registro em uso por outro usuário."); };
  }
  Edit* edtNome;
  Label* lblSaida;
  Button* btnCopiar;
  Button* btnPerguntar;
  Button* btnAvisoPrincipal;
  Panel* pnlEscondido;
  Button* btnEscondido;
  Button* btnDesabilitado;
  Edit* edtSomenteLeitura;
  Button* btnFalha;
  int cliques_escondidos = 0;
};

// Builds the factory for TfrmTeste. When `out` is given it receives a bare pointer to the form,
// while ownership goes to the caller through the returned unique_ptr. The variable behind `out`
// must still exist when the factory runs, and the pointer is good only as long as the form lives.
AppFactory MakeTeste(TfrmTeste** out = nullptr) {
  return [out](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmTeste>();
    if (out) *out = f.get();
    return f;
  };
}

// A step that serves only its own part while it works: a click elsewhere waits until it ends, in order.
class TfrmPasso : public Form {
 public:
  TfrmPasso() : Form("frmPasso") {
    lblOrdem = Add<Label>("lblOrdem");
    pnlPasso = Add<Panel>("pnlPasso");
    btnPasso = pnlPasso->Add<Button>("btnPasso", "Passo");
    btnCancela = pnlPasso->Add<Button>("btnCancela", "Cancelar");
    btnOutra = Add<Button>("btnOutra", "Outra");
    // The order of the words in lblOrdem is what the tests check: "inicio" before the wait,
    // whatever is served during it, then "fim".
    btnPasso->OnClick = [this] {
      // The restriction lasts until the handler's scope ends, so it still holds while "fim" is
      // written. That is why a held click on btnOutra can only add its word after "fim".
      ServeOnlyWithin so(*pnlPasso);
      Anota("inicio");
      // Cleared before the wait, since a flag left over from an earlier cancelled run would
      // satisfy RunUntil at once.
      cancelado_ = false;
      // Goes on serving events from within this handler until the flag is set. The handler of
      // btnCancela runs inside this call, which is why "cancela" comes before "fim".
      GetSession().RunUntil([this] { return cancelado_; });
      Anota("fim");
    };
    btnCancela->OnClick = [this] {
      cancelado_ = true;
      Anota("cancela");
    };
    btnOutra->OnClick = [this] { Anota("outra"); };
  }
  // Appends a word to the label, with a space between words and none before the first, so the
  // caption doubles as a log of what ran in which order.
  void Anota(const std::string& o) { lblOrdem->SetCaption(lblOrdem->Caption().empty() ? o : lblOrdem->Caption() + " " + o); }
  Label* lblOrdem;
  Panel* pnlPasso;
  Button* btnPasso;
  Button* btnCancela;
  Button* btnOutra;
  bool cancelado_ = false;
};

TEST(Session, AStepHeldToItsPartServesItsCancelAndLeavesTheRestForAfter) {
  TestClient c([](Session&, const QueryParams&) { return std::make_unique<TfrmPasso>(); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnOutra"); }));
  c.Click("btnPasso");
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblOrdem") == "inicio"; }));
  // Sent before the cancel but outside pnlPasso, so the later click overtakes it: the cancel is
  // served during the step and this one after it.
  c.Click("btnOutra");
  c.Click("btnCancela");
  // Waits for the length and not for the exact text, so that a wrong order fails in the comparison
  // below, with the actual order printed, and not as a bare timeout.
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblOrdem").size() >= std::string("inicio cancela fim outra").size(); }));
  EXPECT_EQ(c.Text("lblOrdem"), "inicio cancela fim outra");
}

// Posted work waits like the events: work for a control outside the step's part (another tab's upload
// completion) or for no control runs after it, work for a control inside runs at once; a window that
// goes with a form outside the part is held as that form is, one standing on its own is served.
TEST(Session, AStepHeldToItsPartHoldsTheWorkAndWindowsOfTheRest) {
  TfrmPasso* form = nullptr;
  TestClient c([&form](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmPasso>();
    form = f.get();
    return f;
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnOutra"); }));
  c.Run([&] {
    Session& s = Session::Current();
    // Two windows that differ in one thing: frmDona is owned by the main form, which lies outside
    // the step's panel, and frmLivre has no owner.
    for (auto [nome, dona] : {std::pair{"frmDona", true}, std::pair{"frmLivre", false}}) {
      Form* janela = s.Adopt(std::make_unique<Form>(nome));
      if (dona) janela->SetOwner(form);
      // `nome` points to a string literal, so the copy of the pointer kept in the handler stays
      // valid after this loop is over.
      janela->Add<Button>(std::string("btn") + nome)->OnClick = [form, nome] { form->Anota(nome); };
      janela->Show();
    }
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnfrmDona") && c.Has("btnfrmLivre"); }));
  c.Click("btnPasso");
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblOrdem") == "inicio"; }));
  auto anota = [&](const char* o) { return [&form, o] { form->Anota(o); }; };
  // The second argument ties the work to a control. btnOutra is outside the panel, so this is
  // accepted now but held until the step ends.
  ASSERT_TRUE(c.session().Post(anota("outra"), c.Id("btnOutra")));
  ASSERT_TRUE(c.session().Post(anota("semdono")));
  c.Click("btnfrmDona");
  c.Click("btnfrmLivre");
  // Tied to a control inside the panel, so it runs during the step, and before the cancel click
  // because it was queued first.
  ASSERT_TRUE(c.session().Post(anota("passo"), c.Id("btnCancela")));
  c.Click("btnCancela");
  // During the step come frmLivre, passo and cancela, in the order they were sent. After "fim" the
  // held ones follow, also in sending order: outra, semdono, frmDona.
  const std::string esperado = "inicio frmLivre passo cancela fim outra semdono frmDona";
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblOrdem").size() >= esperado.size(); }));
  EXPECT_EQ(c.Text("lblOrdem"), esperado);
}

// The tab reloaded while a step holds the loop: the new page is drawn at once, the old page's clicks still
// run after the step, and the new page, numbering its events from 1 again, has each of them answered.
TEST(Session, APageReloadedDuringAStepHasEachOfItsEventsAnswered) {
  // The reloaded tab's socket: the frames it gets.
  class Pagina : public Channel {
   public:
    // Frames arrive while the test thread may be waiting in Espera, so the list is guarded by the
    // mutex and each arrival wakes the waiter to look again.
    void Send(std::string frame) override {
      std::lock_guard lk(mutex_);
      frames_.push_back(nlohmann::json::parse(frame));
      cv_.notify_all();
    }
    void Close() override {}
    // The count serves as a starting index for Espera: taken before an event is sent, it leaves
    // out the frames that were already there.
    size_t Recebidos() {
      std::lock_guard lk(mutex_);
      return frames_.size();
    }
    // Whether a frame from the `desde`-th on meets `pred`, within five seconds.
    bool Espera(size_t desde, const std::function<bool(const nlohmann::json&)>& pred) {
      std::unique_lock lk(mutex_);
      // Each wake-up scans again from `desde`, so frames that came before the call count too.
      // `pred` runs with the mutex held and must not call back into this object, or it would
      // deadlock. A timeout gives false.
      return cv_.wait_for(lk, std::chrono::seconds(5), [&] {
        for (size_t i = desde; i < frames_.size(); ++i)
          if (pred(frames_[i])) return true;
        return false;
      });
    }

   private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<nlohmann::json> frames_;
  };
  TfrmPasso* form = nullptr;
  TestClient c([&form](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmPasso>();
    form = f.get();
    return f;
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnOutra"); }));
  c.Click("btnPasso");
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblOrdem") == "inicio"; }));
  // These are queued on the old page while the step holds the loop. They must survive the change
  // of page and give the three "outra" after "fim".
  for (int i = 0; i < 3; ++i) c.Click("btnOutra");
  auto nova = std::make_shared<Pagina>();
  c.session().Attach(nova, true);
  // Builds the event by hand because the new page has its own numbering from 1, while the client
  // `c` goes on with the old page's numbers.
  auto envia = [&](int64_t seq, const std::string& botao) {
    c.session().Deliver(nlohmann::json{{"seq", seq}, {"id", c.Id(botao)}, {"ev", "click"}, {"v", ""}}.dump());
  };
  // An acknowledgement covers the events up to its number, hence the >=. A frame without "ack"
  // counts as 0 and so never answers an event, as the numbers start at 1.
  auto respondido = [](int64_t seq) {
    return [seq](const nlohmann::json& f) { return f.value("ack", int64_t{0}) >= seq; };
  };
  // Scans from the first frame, since the form may have been drawn before the test gets here.
  // Nothing has cancelled the step yet, so the drawing cannot have waited for its end.
  ASSERT_TRUE(nova->Espera(0, [](const nlohmann::json& f) {
    for (const auto& op : f.value("ops", nlohmann::json::array()))
      if (op.value("op", "") == "form") return true;
    return false;
  })) << "the new page is drawn while the step works";
  envia(1, "btnCancela");
  ASSERT_TRUE(nova->Espera(0, respondido(1)));
  std::string ordem;
  // The caption belongs to the session, so it is copied from work run there and not read directly
  // from the test's thread.
  c.Run([&] { ordem = form->lblOrdem->Caption(); });
  EXPECT_EQ(ordem, "inicio cancela fim outra outra outra") << "the old page's clicks ran after the step";
  for (int64_t seq = 2; seq <= 5; ++seq) {
    SCOPED_TRACE(seq);
    // Taken before sending, so that the answer has to come in a frame received after this event
    // and not in an older one.
    const size_t antes = nova->Recebidos();
    envia(seq, "btnOutra");
    EXPECT_TRUE(nova->Espera(antes, respondido(seq))) << "the new page's event is answered";
  }
}

TEST(Session, MainFormArrivesAndTypedValuesReachTheClick) {
  TestClient c(MakeTeste());
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnCopiar"); }));
  EXPECT_EQ(c.FormsShown(), std::vector<std::string>{"frmTeste:main"});
  // The typed value travels with the click, as the browser sends it.
  c.Send(c.Id("btnCopiar"), "click", "", {{c.Id("edtNome"), "Maria José"}});
  ASSERT_TRUE(c.WaitIdle());
  EXPECT_EQ(c.Text("lblSaida"), "copiado: Maria José");
}

TEST(Session, ModalQuestionReturnsTheAnswerInlineNestedTwoDeep) {
  TfrmTeste* form = nullptr;
  TestClient c(MakeTeste(&form));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnPerguntar"); }));
  c.Click("btnPerguntar");
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnMais"); }));
  ASSERT_TRUE(c.WaitIdle());  // the browser gets control back while the handler waits

  // While the question is open the main form takes no events.
  c.Click("btnCopiar");
  ASSERT_TRUE(c.WaitIdle());
  // The click was dealt with and yet left no text, so btnCopiar's handler did not run behind the
  // modal question.
  EXPECT_EQ(c.Text("lblSaida"), "");

  // A second question from the first; answered, the first goes on serving its own events.
  c.Click("btnMais");
  // The three are the main form, the first question and the second one.
  ASSERT_TRUE(c.WaitFor([&] { return c.FormsShown().size() == 3; }));
  EXPECT_EQ(c.FormsShown()[2], "frmSegunda:modal");
  std::string segunda_nao;
  ASSERT_TRUE(c.WaitIdle());
  {
    // Both questions have a "btnNao"; the newest one is the second question's.
    auto ops = c.Ops();
    // Walks the operations from the newest back, so the first form found with a btnNao is the
    // second question. Looking the button up by name alone would be ambiguous here.
    for (auto it = ops.rbegin(); it != ops.rend() && segunda_nao.empty(); ++it) {
      if ((*it)["op"] == "form") {
        for (const auto& child : (*it)["w"]["c"]) {
          if (child["p"]["n"] == "btnNao") segunda_nao = child["id"];
        }
      }
    }
  }
  c.Send(segunda_nao, "click");
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblResposta") == "segunda=7"; }));
  c.Click("btnSim");
  // 6 comes from "Sim" on the first question, and the rest is that question's label, set earlier
  // by the second one's answer of 7.
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblSaida") == "resposta=6 segunda=7"; }));
  EXPECT_FALSE(c.Has("btnSim"));  // the question left the page
}

// A message box shown over a modal question can be closed while the question is the top form; one
// shown before the question waits until the question is answered.
TEST(Session, AWindowShownOverAModalFormTakesItsEvents) {
  TestClient c(MakeTeste());
  // The "OK" buttons of the message boxes on the page, oldest first.
  auto caixas = [&] {
    // Replays the whole log of operations: a "form" adds its OK button, a "del" of that form's id
    // removes it again, and what remains are the boxes still on the page. The buttons sit two
    // levels below the form, hence the nested loops.
    std::vector<std::pair<std::string, std::string>> abertas;  // form, button
    for (const auto& op : c.Ops()) {
      if (op["op"] == "form" && op["w"]["p"].value("n", "") == "MessageBox") {
        for (const auto& filho : op["w"]["c"])
          for (const auto& neto : filho.value("c", nlohmann::json::array()))
            if (neto["p"].value("n", "") == "btnOK") abertas.emplace_back(op["w"]["id"], neto["id"]);
      }
      if (op["op"] == "del") std::erase_if(abertas, [&](const auto& a) { return a.first == op["id"]; });
    }
    std::vector<std::string> botoes;
    for (const auto& a : abertas) botoes.push_back(a.second);
    return botoes;
  };
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnAvisoPrincipal"); }));
  c.Click("btnAvisoPrincipal");
  ASSERT_TRUE(c.WaitFor([&] { return caixas().size() == 1; }));
  c.Click("btnPerguntar");
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnAviso"); }));
  c.Click("btnAviso");
  ASSERT_TRUE(c.WaitFor([&] { return caixas().size() == 2; }));
  // Both ids are taken while the two boxes are open, because the positions in the list shift once
  // one of them closes.
  const std::string antes = caixas()[0], sobre = caixas()[1];

  // This box was opened before the question, so it lies beneath the modal form and its click is
  // refused and counted.
  c.Send(antes, "click");
  ASSERT_TRUE(c.WaitIdle());
  c.Run([&] { EXPECT_EQ(c.session().RefusedEvents(), 1); });
  c.Send(sobre, "click");
  // Only the older box is left, which shows both that the newer one closed and that the refused
  // click had not closed the other.
  ASSERT_TRUE(c.WaitFor([&] { return caixas() == std::vector<std::string>{antes}; }));

  c.Click("btnSim");
  ASSERT_TRUE(c.WaitFor([&] { return !c.Has("btnAviso"); }));
  c.Send(antes, "click");
  ASSERT_TRUE(c.WaitFor([&] { return caixas().empty(); }));
  // Still 1: the same button that was refused during the question is accepted now that it has been
  // answered.
  c.Run([&] { EXPECT_EQ(c.session().RefusedEvents(), 1); });
}

TEST(Session, ClosingAModalWithoutAnswerGivesCancel) {
  TestClient c(MakeTeste());
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnPerguntar"); }));
  c.Click("btnPerguntar");
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnMais"); }));
  // The close event is aimed at the form itself and not at a button, so the form's id is looked up
  // from the operation that showed it as modal.
  std::string pergunta;
  for (const auto& op : c.Ops()) {
    if (op["op"] == "form" && op["mode"] == "modal") pergunta = op["w"]["id"];
  }
  c.Send(pergunta, "close");
  // Cancel is 2. The trailing space is expected: the handler always puts one before the question's
  // label, which is empty because no second question was asked.
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblSaida") == "resposta=2 "; }));
}

TEST(Session, EventsAimedAtHiddenDisabledOrMissingControlsAreRefused) {
  TfrmTeste* form = nullptr;
  TestClient c(MakeTeste(&form));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnEscondido"); }));
  // The id is noted while the button is still reachable, as a page would have it if the click was
  // already on its way when the panel was hidden.
  std::string escondido = c.Id("btnEscondido");
  c.session().Post([&] { form->pnlEscondido->SetVisible(false); });
  // Without this wait the click could be sent before the panel is hidden and be served normally.
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("pnlEscondido", "hidden") == true; }));

  struct Case {
    std::string target;
    const char* why;
  };
  const Case cases[] = {
      {escondido, "inside a hidden panel"},
      {c.Id("btnDesabilitado"), "disabled"},
      {"c999999", "no such control"},
  };
  for (const auto& cs : cases) {
    c.Send(cs.target, "click");
    ASSERT_TRUE(c.WaitIdle()) << cs.why;
  }
  c.Run([&] {
    EXPECT_EQ(form->cliques_escondidos, 0);
    // One refusal for each of the three cases above.
    EXPECT_EQ(c.session().RefusedEvents(), 3);
  });

  // A typed value for a read-only edit is not taken.
  c.Send(c.Id("btnCopiar"), "click", "", {{c.Id("edtSomenteLeitura"), "mudado"}});
  ASSERT_TRUE(c.WaitIdle());
  c.Run([&] { EXPECT_EQ(form->edtSomenteLeitura->Text(), "fixo"); });
}

TEST(Session, AnExceptionInAHandlerGoesToTheErrorHandlerAndTheSessionGoesOn) {
  // Atomic because the handler increments it on the session's side while the test thread reads it.
  std::atomic<int> handled{0};
  TestClient c([&](Session& s, const QueryParams&) {
    // Installed in the factory, before the main form exists, so it is in place for the first
    // event. It counts just the expected message, so a different exception would leave the count
    // at 0.
    s.SetExceptionHandler([&](const std::exception& e) {
      if (std::string(e.what()) == "Registro em uso por outro usuário.") ++handled;
    });
    return std::make_unique<TfrmTeste>();
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnFalha"); }));
  c.Click("btnFalha");
  ASSERT_TRUE(c.WaitIdle());
  EXPECT_EQ(handled, 1);
  c.Send(c.Id("btnCopiar"), "click", "", {{c.Id("edtNome"), "depois"}});
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblSaida") == "copiado: depois"; }));
}

TEST(Session, WithoutAnErrorHandlerTheMessageIsShownAsANotice) {
  TestClient c(MakeTeste());
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnFalha"); }));
  c.Click("btnFalha");
  ASSERT_TRUE(c.WaitIdle());
  bool shown = false;
  // "text" is looked up only after "op" has matched, because reading a missing key from a const
  // json value is not allowed.
  for (const auto& op : c.Ops()) shown = shown || (op["op"] == "notice" && op["text"] == "Registro em uso por outro usuário.");
  EXPECT_TRUE(shown);
}

// A long loop: each step pushes its count and waits for the test before going on.
class TfrmLaco : public Form {
 public:
  // The gate is held by reference, so it must outlive the form. The test declares it before the
  // client, which is therefore destroyed first.
  explicit TfrmLaco(std::counting_semaphore<10>& gate) : Form("frmLaco"), gate_(gate) {
    lblContagem = Add<Label>("lblContagem");
    btnIniciar = Add<Button>("btnIniciar", "Iniciar");
    btnIniciar->OnClick = [this] {
      for (int i = 1; i <= 3; ++i) {
        lblContagem->SetCaption(std::to_string(i) + " de 3");
        ShowMask("Processando  ( " + std::to_string(i) + " de 3 )");
        // Sends the caption and the mask to the page while the handler is still running; the
        // acquire below would otherwise block before the test could see them.
        GetSession().Synchronize();
        gate_.acquire();
      }
      HideMask();
      lblContagem->SetCaption("fim");
    };
  }
  Label* lblContagem;
  Button* btnIniciar;

 private:
  std::counting_semaphore<10>& gate_;
};

TEST(Session, ALongLoopPushesItsProgressBeforeTheHandlerReturns) {
  // Starts at 0, so each of the three steps stops until the test has seen its count and released
  // one permit.
  std::counting_semaphore<10> gate(0);
  TestClient c([&](Session&, const QueryParams&) { return std::make_unique<TfrmLaco>(gate); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnIniciar"); }));
  int64_t seq = c.Send(c.Id("btnIniciar"), "click");
  for (int i = 1; i <= 3; ++i) {
    std::string expected = std::to_string(i) + " de 3";
    ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblContagem") == expected; })) << i;
    // The click's number is not yet acknowledged, so the progress reached the page from inside the
    // handler and not after it.
    EXPECT_LT(c.Acked(), seq) << "the click is still being served";
    EXPECT_EQ(c.Prop("frmLaco", "mask"), "Processando  ( " + std::to_string(i) + " de 3 )");
    gate.release();
  }
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblContagem") == "fim"; }));
  ASSERT_TRUE(c.WaitIdle());
  // HideMask leaves the property empty, so the mask does not stay on the page once the loop is
  // done.
  EXPECT_TRUE(c.Prop("frmLaco", "mask").is_null());
}

TEST(Session, EndingTheSessionUnwindsAHandlerWaitingOnAModal) {
  std::atomic<bool> unwound{false};
  std::atomic<bool> returned{false};
  class TfrmEspera : public Form {
   public:
    TfrmEspera(std::atomic<bool>& unwound, std::atomic<bool>& returned) : Form("frmEspera") {
      auto* b = Add<Button>("btnAbrir", "Abrir");
      b->OnClick = [&unwound, &returned] {
        // The destructor runs on a normal return as well as on unwinding, so `returned` is needed
        // too: unwound without returned means that ShowModal was left by an exception. Being
        // declared before the question, the flag is set after the question has been destroyed.
        struct Flag {
          std::atomic<bool>& f;
          ~Flag() { f = true; }
        } flag{unwound};
        TfrmPergunta p("frmPergunta");
        p.ShowModal();
        returned = true;
      };
    }
  };
  TestClient c([&](Session&, const QueryParams&) { return std::make_unique<TfrmEspera>(unwound, returned); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnAbrir"); }));
  c.Click("btnAbrir");
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnSim"); }));
  c.session().Deliver(R"({"bye":1})");  // the tab goes away
  // Waits for the session to end before the flags are read; without it the checks could run while
  // the handler is still unwinding.
  c.session().Join();
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(returned);
  EXPECT_TRUE(c.session().Finished());
}

TEST(Session, FactoryCanEndTheSessionWithAMessage) {
  // The return type is spelled out because the lambda's only return is nullptr, from which no
  // unique_ptr could be deduced. This client gives no "user", so the session ends without a main
  // form.
  TestClient c([](Session& s, const QueryParams& q) -> std::unique_ptr<Form> {
    if (!q.count("user")) s.Terminate("Usuário não identificado.");
    return nullptr;
  });
  ASSERT_TRUE(c.WaitFor([&] {
    for (const auto& f : c.Frames()) {
      if (f["t"] == "end") return true;
    }
    return false;
  }));
  EXPECT_EQ(c.Frames().back()["msg"], "Usuário não identificado.");
  c.session().Join();
  EXPECT_TRUE(c.session().Finished());
}

TEST(Session, ExpiryShowsTheInvalidSessionText) {
  TestClient c(MakeTeste());
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnCopiar"); }));
  c.session().Expire();
  ASSERT_TRUE(c.WaitFor([&] { return !c.Frames().empty() && c.Frames().back()["t"] == "invalid"; }));
  EXPECT_EQ(c.Frames().back()["msg"], "Sessão inválida... tempo da sessão expirou.");
  // An expired session takes no more work, and Post tells the caller so by returning false.
  EXPECT_FALSE(c.session().Post([] {}));
}

class TfrmRelogio : public Form {
 public:
  TfrmRelogio() : Form("frmRelogio") {
    lblTiques = Add<Label>("lblTiques", "0");
    tmr = Add<Timer>("tmr");
    tmr->SetInterval(std::chrono::milliseconds(10));
    // The handler is set before the timer is activated. On the third tick it switches off its own
    // timer, so the label should stay at "3".
    tmr->OnTimer = [this] {
      ++tiques;
      lblTiques->SetCaption(std::to_string(tiques));
      if (tiques == 3) tmr->SetActive(false);
    };
    tmr->SetActive(true);
  }
  Label* lblTiques;
  Timer* tmr;
  int tiques = 0;
};

TEST(Session, TimersTickOnTheWorkerUntilStopped) {
  TestClient c([](Session&, const QueryParams&) { return std::make_unique<TfrmRelogio>(); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblTiques") == "3"; }));
  // Six times the 10 ms interval: a timer that was still running would have moved the label past 3
  // by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(c.Text("lblTiques"), "3");
}

TEST(Session, WorkPostedFromABackgroundThreadRunsOnTheSession) {
  TfrmTeste* form = nullptr;
  TestClient c(MakeTeste(&form));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("lblSaida"); }));
  std::thread background([&] {
    Session* s = &c.session();
    // The session pointer is copied into the work because the thread's own variable may be gone
    // when it runs. `form` can be taken by reference, as it belongs to the test and outlives the
    // wait below.
    s->Post([s, &form] {
      EXPECT_EQ(Session::CurrentOrNull(), s);
      form->lblSaida->SetCaption("pronto");
    });
  });
  background.join();
  // The session is current for the code it runs, as checked inside the posted work, but not for
  // the test's own thread.
  EXPECT_EQ(Session::CurrentOrNull(), nullptr);
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblSaida") == "pronto"; }));
}

TEST(Session, AControlAddedToAShownFormReachesTheBrowserAndLeavesIt) {
  TfrmTeste* form = nullptr;
  TestClient c(MakeTeste(&form));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("lblSaida"); }));
  // Written by one posted piece of work and used by the next. The wait between them, for the label
  // to appear, makes sure it has been set.
  Label* extra = nullptr;
  c.session().Post([&] { extra = form->Add<Label>("lblExtra", "novo"); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblExtra") == "novo"; }));
  c.session().Post([&] { form->FreeLater(extra); });
  ASSERT_TRUE(c.WaitFor([&] { return !c.Has("lblExtra"); }));
}

TEST(Session, TextIsSentAsTextNotMarkup) {
  TfrmTeste* form = nullptr;
  TestClient c(MakeTeste(&form));
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("lblSaida"); }));
  // Tags, quotes and a line break must come back exactly as they were set, in the text property
  // and with no "html" property beside it.
  c.session().Post([&] { form->lblSaida->SetCaption("<b>\"x\"</b>\r\n"); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Text("lblSaida") == "<b>\"x\"</b>\r\n"; }));
  EXPECT_TRUE(c.Prop("lblSaida", "html").is_null());
}

}  // namespace
}  // namespace orv::web

namespace orv::web {
namespace {

TEST(SessionFiles, AFileOutsideTheCacheFolderIsCopiedInBeforeItIsOffered) {
  orv::test::TempDir outside;
  orv::test::WriteFile(outside / "lote.xml", "<lote/>");
  test::TestClient c([](Session&, const QueryParams&) { return std::make_unique<Form>("frmVazio"); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("frmVazio"); }));
  c.Run([&] {
    c.session().SendFile(outside / "lote.xml", "TISS lote 1.xml");
    c.session().OpenUrl(c.session().CacheFileUrl("pdfwrap_01.html"));
    // The name becomes a file name in the cache folder, so one that would step out of the folder
    // is rejected with an exception.
    EXPECT_THROW(c.session().SendFile(outside / "lote.xml", ".."), std::invalid_argument);
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Ops().size() >= 2; }));
  std::string url, name, opened;
  for (const auto& op : c.Ops()) {
    if (op["op"] == "download") {
      url = op["url"];
      name = op["name"];
    }
    if (op["op"] == "open") opened = op["url"];
  }
  EXPECT_EQ(name, "TISS lote 1.xml");
  // The name is percent-encoded both in the path and in the "dl" parameter, each space becoming
  // %20, while the file on disk and the "name" of the operation keep the plain spaces.
  EXPECT_EQ(url, c.session().CacheUrl() + "TISS%20lote%201.xml?dl=TISS%20lote%201.xml");
  EXPECT_EQ(orv::test::ReadFile(c.session().CacheDir() / "TISS lote 1.xml"), "<lote/>");
  EXPECT_EQ(opened, "/s/" + c.session().Id() + "/cache/pdfwrap_01.html");
}

}  // namespace
}  // namespace orv::web

namespace orv::web {
namespace {

TEST(SessionHtml, APagesScriptReachesItsFramesHandlerWithParameters) {
  struct TfrmPainel : Form {
    TfrmPainel() : Form("frmPainel") {
      html = Add<HtmlFrame>("htmlPainel");
      html->SetHtml("<div class=\"w3-animate-zoom\">painel</div>");
      // Joins the event's name and its "select" parameter with a colon. A missing parameter leaves
      // nothing after the colon, since at() alone would throw.
      html->OnAjaxEvent = [this](const std::string& ev, const std::map<std::string, std::string>& p) {
        recebido = ev + ":" + (p.count("select") ? p.at("select") : "");
      };
    }
    HtmlFrame* html;
    std::string recebido;
  };
  TfrmPainel* form = nullptr;
  test::TestClient c([&](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmPainel>();
    form = f.get();
    return f;
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("htmlPainel"); }));
  EXPECT_EQ(c.Prop("htmlPainel", "html"), "<div class=\"w3-animate-zoom\">painel</div>");  // the program's own markup
  // "SELAI" is the event's name and the last argument holds its parameters. The handler picks
  // "select" by name and ignores "sistema", which gives "SELAI:2024".
  c.Send(c.Id("htmlPainel"), "ajax", "SELAI", {}, {{"select", "2024"}, {"sistema", "ZAV"}});
  ASSERT_TRUE(c.WaitIdle());
  std::string got;
  c.Run([&] { got = form->recebido; });
  EXPECT_EQ(got, "SELAI:2024");
}

}  // namespace
}  // namespace orv::web
