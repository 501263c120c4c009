// The form host: one tab per form name, reused when asked again, freed with its tab.
#include <gtest/gtest.h>

#include "platform/web/form_manager.h"
#include "tests/platform/web/test_client.h"

namespace orv::web {
namespace {

using test::TestClient;

// The edit holds text that shows whether a form was reused or made anew, and the button lets the
// form close itself from inside its tab.
class TfrmCadastroA : public Form {
 public:
  TfrmCadastroA() : Form("frmCadastroA") {
    edtBusca = Add<Edit>("edtBuscaA");
    btnFechar = Add<Button>("btnFecharA", "Fechar");
    btnFechar->OnClick = [this] { Close(); };
  }
  Edit* edtBusca;
  Button* btnFechar;
};

class TfrmCadastroB : public Form {
 public:
  TfrmCadastroB() : Form("frmCadastroB") { Add<Label>("lblB", "B"); }
};

class TfrmPrincipalFormManagerTest : public Form {
 public:
  TfrmPrincipalFormManagerTest() : Form("frmPrincipal") {
    pgcFrame = Add<PageControl>("pgcFrame");
    // This page belongs to the host and stays when forms close, so PageCount is 1 with no form
    // open and each open form adds one.
    tsFrame = pgcFrame->AddPage("tsFrame", "");
    tsFrame->SetTabVisible(false);
    pgcFrame->SetVisible(false);
    // The manager takes the page control as it stands, so the control and its first page are made
    // before it.
    FM = std::make_unique<TFormManager>(this, pgcFrame);
  }
  PageControl* pgcFrame;
  TabSheet* tsFrame;
  std::unique_ptr<TFormManager> FM;
};

// Both helpers need a current session, so the tests call them inside Run. They return the same
// instance until the form is closed; the next call then makes a new one.
TfrmCadastroA& frmCadastroA() { return Session::Current().Single<TfrmCadastroA>(); }
TfrmCadastroB& frmCadastroB() { return Session::Current().Single<TfrmCadastroB>(); }

struct FormHost : ::testing::Test {
  // Declared before the client, so that this initializer cannot run after the client's factory has
  // stored the form here.
  TfrmPrincipalFormManagerTest* main = nullptr;
  TestClient c{[this](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmPrincipalFormManagerTest>();
    main = f.get();
    return f;
  }};
  // Once the browser has the page control, the factory has run and main points to the session's
  // form.
  void SetUp() override { ASSERT_TRUE(c.WaitFor([&] { return c.Has("pgcFrame"); })); }
  int Pages() {
    int n = 0;
    c.Run([&] { n = main->FM->PageCount(); });
    return n;
  }
};

TEST_F(FormHost, AskingTwiceActivatesTheSameTabAndKeepsWhatWasTyped) {
  c.Run([&] { main->FM->ShowForm(&frmCadastroA(), "Cad. A"); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("UniTabSheetfrmCadastroA") && c.Has("edtBuscaA"); }));
  EXPECT_EQ(c.Text("UniTabSheetfrmCadastroA"), "Cad. A");
  EXPECT_TRUE(c.Prop("pgcFrame", "hidden").is_null());
  // The typed text travels in the sync list of an event from another control, so the edit has it
  // without a change event of its own.
  c.Send(c.Id("btnFecharA"), "exit", "", {{c.Id("edtBuscaA"), "digitado"}});
  ASSERT_TRUE(c.WaitIdle());
  c.Run([&] { main->FM->ShowForm(&frmCadastroB(), "Cad. B"); });
  c.Run([&] { main->FM->ShowForm(&frmCadastroA(), "Cad. A"); });
  ASSERT_TRUE(c.WaitIdle());
  // The host's own page, A and B make three; asking for A again added none.
  EXPECT_EQ(Pages(), 3);
  std::string typed;
  c.Run([&] { typed = frmCadastroA().edtBusca->Text(); });
  EXPECT_EQ(typed, "digitado");
  // The tab's activation reaches the browser in the frame after the work that asked for it.
  EXPECT_TRUE(c.WaitFor([&] { return c.Prop("pgcFrame", "active") == c.Id("UniTabSheetfrmCadastroA"); }));
}

// With the host's page, two forms make three pages. Closing B leaves two and the control visible;
// closing A leaves one, hides the control and calls OnInicio for the first time.
TEST_F(FormHost, ClosingOneOfTwoKeepsThePagesClosingTheLastHidesThem) {
  // The start page is told once, when the last tab goes.
  int inicios = 0;
  c.Run([&] {
    main->FM->OnInicio = [&] { ++inicios; };
    main->FM->ShowForm(&frmCadastroA(), "Cad. A");
    main->FM->ShowForm(&frmCadastroB(), "Cad. B");
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("lblB"); }));
  c.Send(c.Id("UniTabSheetfrmCadastroB"), "tabclose");
  ASSERT_TRUE(c.WaitFor([&] { return !c.Has("lblB"); }));
  ASSERT_TRUE(c.WaitIdle());
  EXPECT_TRUE(c.Prop("pgcFrame", "hidden").is_null());
  EXPECT_EQ(Pages(), 2);
  // The -1 cannot be mistaken for a count, so the checks fail unless Run has really copied one.
  int vistos = -1;
  c.Run([&] { vistos = inicios; });
  EXPECT_EQ(vistos, 0);
  c.Send(c.Id("UniTabSheetfrmCadastroA"), "tabclose");
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("pgcFrame", "hidden") == true; }));
  EXPECT_EQ(Pages(), 1);
  c.Run([&] { vistos = inicios; });
  EXPECT_EQ(vistos, 1);
}

// Closing must end the form as well as its tab: when asked for again it is a new instance with an
// empty edit, not the one holding "antigo". The pointer in first is used only before the click.
TEST_F(FormHost, AFormThatClosesItselfTakesItsTabAndComesBackFresh) {
  TfrmCadastroA* first = nullptr;
  int inicios = 0;
  c.Run([&] {
    main->FM->OnInicio = [&] { ++inicios; };
    first = &frmCadastroA();
    first->edtBusca->SetText("antigo");
    main->FM->ShowForm(first, "Cad. A");
  });
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnFecharA"); }));
  c.Click("btnFecharA");
  ASSERT_TRUE(c.WaitFor([&] { return !c.Has("UniTabSheetfrmCadastroA") && !c.Has("btnFecharA"); }));
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("pgcFrame", "hidden") == true; }));
  std::string text = "?";
  int vistos = -1;
  c.Run([&] {
    vistos = inicios;
    main->FM->ShowForm(&frmCadastroA(), "Cad. A");
    text = frmCadastroA().edtBusca->Text();
  });
  // The form's own Close leads to the same OnInicio call as closing the last tab from the browser.
  EXPECT_EQ(vistos, 1);
  EXPECT_EQ(text, "");
  ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnFecharA"); }));
  EXPECT_EQ(Pages(), 2);
}

TEST_F(FormHost, TheHostItselfSetsNoLimitButTellsWhenItIsReached) {
  bool exceeded_before = true, exceeded_after = false;
  c.Run([&] {
    // Nine forms of distinct names fill the ten pages.
    for (int i = 0; i < 9; ++i) {
      // Here the host's page and eight forms make nine pages, one short of the limit. The ninth
      // form brings them to ten.
      if (i == 8) exceeded_before = main->FM->LimiteExcedido();
      auto f = std::make_unique<Form>("frmN" + std::to_string(i));
      // The session takes ownership of the form before the manager shows it. The names differ
      // because a repeated name would reuse its tab.
      main->FM->ShowForm(c.session().Adopt(std::move(f)), "N");
    }
    exceeded_after = main->FM->LimiteExcedido();
  });
  EXPECT_FALSE(exceeded_before);
  EXPECT_TRUE(exceeded_after);
  // Reaching the limit refused nothing: the ninth form has its page too.
  EXPECT_EQ(Pages(), 10);
}

}  // namespace
}  // namespace orv::web
