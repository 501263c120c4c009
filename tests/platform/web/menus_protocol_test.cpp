// Actions behind the main menu, menu buttons, trees and toolbars: the browser is offered only visible,
// enabled entries and the server refuses any other choice it is sent.
#include <gtest/gtest.h>

#include "platform/web/form.h"
#include "platform/web/menus.h"
#include "tests/platform/web/test_client.h"

namespace orv::web {
namespace {

using test::TestClient;

// Places the same few actions in several menus and records in executadas the name of each one run,
// in order. A choice is sent as a path of zero-based positions joined by dots, so adding or moving
// an entry here changes the paths the tests send.
class TfrmMenu : public Form {
 public:
  TfrmMenu() : Form("frmMenu") {
    for (const char* n : {"actPacientes", "actContas", "actFaturas", "actSair"}) {
      // The caption is the name without its first three letters: actPacientes becomes "Pacientes".
      TAction& a = acoes.Add(n, std::string(n).substr(3));
      a.OnExecute = [this](TAction& act) { executadas.push_back(act.Name()); };
    }
    mnuPrincipal = Add<MainMenu>("mnuPrincipal");
    MenuItem& cadastros = mnuPrincipal->Items().Add("Cadastros");
    MenuItem& faturamento = cadastros.Add("Faturamento");
    faturamento.Add(*acoes.Find("actContas"));    // 0.0.0
    faturamento.Add(*acoes.Find("actFaturas"));   // 0.0.1
    faturamento.Add(*acoes.Find("actPacientes")).Add("quarto nível");  // not shown
    cadastros.Add(*acoes.Find("actPacientes"));   // 0.1
    // The second top-level entry, an action with no submenu, so its path is a single number.
    mnuPrincipal->Add(*acoes.Find("actSair"));    // 1
    trvAcesso = Add<TreeView>("trvAcesso");
    trvAcesso->Add("Atalhos").Add(*acoes.Find("actContas"));
    trvAcesso->ItemsChanged();
    tbrBotoes = Add<ToolBar>("tbrBotoes");
    tbrBotoes->Add(*acoes.Find("actFaturas"));
  }
  TActionList acoes;
  std::vector<std::string> executadas;
  MainMenu* mnuPrincipal;
  TreeView* trvAcesso;
  ToolBar* tbrBotoes;
};

// The raw pointer to the form is taken inside the factory, while the returned unique_ptr gives the
// form away. form is declared before c, so its initializer can't wipe out a value the factory
// stores while c is being built.
struct Menus : ::testing::Test {
  TfrmMenu* form = nullptr;
  TestClient c{[this](Session&, const QueryParams&) {
    auto f = std::make_unique<TfrmMenu>();
    form = f.get();
    return f;
  }};
  // tbrBotoes is the last control the form adds, so once it has arrived the others can be looked
  // up.
  void SetUp() override { ASSERT_TRUE(c.WaitFor([&] { return c.Has("tbrBotoes"); })); }
  // Sends the path as it is, without looking at what the menu shows, so tests can make choices a
  // browser would not offer. Waiting for idle lets callers check the effects at once.
  void Choose(const std::string& control, const std::string& path) {
    c.Send(c.Id(control), "item", path);
    ASSERT_TRUE(c.WaitIdle());
  }
  // Empties the record as it reads it, so each check sees only the actions run since the one
  // before.
  std::vector<std::string> Executed() {
    std::vector<std::string> out;
    c.Run([&] {
      out = form->executadas;
      form->executadas.clear();
    });
    return out;
  }
  int Refused(MenuControl* m) {
    int n = 0;
    c.Run([&] { n = m->RefusedItems(); });
    return n;
  }
};

TEST_F(Menus, TheMainMenuKeepsThreeLevelsOfActions) {
  auto items = c.Prop("mnuPrincipal", "items");
  EXPECT_EQ(items[0]["t"], "Cadastros");
  EXPECT_EQ(items[0]["items"][0]["items"][0]["t"], "Contas");
  // This is actPacientes at 0.0.2, which has a child in the form; the fourth level is left out of
  // what is sent.
  EXPECT_FALSE(items[0]["items"][0]["items"][2].contains("items"));
  EXPECT_EQ(items[1]["t"], "Sair");
  Choose("mnuPrincipal", "0.0.1");
  Choose("trvAcesso", "0.0");
  Choose("tbrBotoes", "0");
  EXPECT_EQ(Executed(), (std::vector<std::string>{"actFaturas", "actContas", "actFaturas"}));
}

TEST_F(Menus, ChoicesOfHiddenDisabledVetoedOrUnknownEntriesAreRefused) {
  c.Run([&] {
    form->acoes.Find("actContas")->SetVisible(false);
    form->acoes.Find("actFaturas")->SetEnabled(false);
    form->acoes.Find("actSair")->OnVeto = [](TAction&, bool& allow) { allow = false; };
  });
  // The hidden entry is still listed, with a mark, so the positions of its neighbours don't shift
  // and 0.0.1 remains actFaturas.
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("mnuPrincipal", "items")[0]["items"][0]["items"][0]["hidden"] == true; }));
  EXPECT_EQ(c.Prop("mnuPrincipal", "items")[0]["items"][0]["items"][1]["disabled"], true);
  EXPECT_EQ(c.Prop("tbrBotoes", "items")[0]["disabled"], true);
  // In order: hidden, disabled, vetoed, past the last entry, not a number, empty, and one level
  // below an entry that has no children. All seven count as refused.
  const char* paths[] = {"0.0.0", "0.0.1", "1", "7", "0.x", "", "0.0.0.0"};
  for (const char* p : paths) Choose("mnuPrincipal", p);
  Choose("trvAcesso", "0.0");
  EXPECT_TRUE(Executed().empty());
  EXPECT_EQ(Refused(form->mnuPrincipal), 7);
  EXPECT_EQ(Refused(form->trvAcesso), 1);
  // A hidden submenu hides what is under it.
  c.Run([&] {
    // Only the parent, Cadastros, is disabled. The entry at 0.1 is actPacientes, itself still
    // visible and enabled, so its refusal can come only from the level above. An entry changed
    // directly is followed by ItemsChanged, while the action changes above arrived without it.
    form->mnuPrincipal->Items().Items()[0]->SetEnabled(false);
    form->mnuPrincipal->ItemsChanged();
  });
  Choose("mnuPrincipal", "0.1");
  EXPECT_TRUE(Executed().empty());
}

TEST_F(Menus, ACheckedActionShowsItsMarkOnEveryEntryUntilUnchecked) {
  // An unchecked entry has no "checked" key at all, so the test looks for the key's absence, not
  // for false.
  EXPECT_FALSE(c.Prop("tbrBotoes", "items")[0].contains("checked"));
  c.Run([&] { form->acoes.Find("actFaturas")->SetChecked(true); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("tbrBotoes", "items")[0]["checked"] == true; }));
  EXPECT_EQ(c.Prop("mnuPrincipal", "items")[0]["items"][0]["items"][1]["checked"], true);
  // actContas stands beside the checked action in the same submenu and stays unmarked: the mark
  // belongs to the action, not to the menu.
  EXPECT_FALSE(c.Prop("mnuPrincipal", "items")[0]["items"][0]["items"][0].contains("checked"));
  c.Run([&] { form->acoes.Find("actFaturas")->SetChecked(false); });
  ASSERT_TRUE(c.WaitFor([&] { return !c.Prop("tbrBotoes", "items")[0].contains("checked"); }));
}

TEST_F(Menus, AHiddenMenuControlRefusesEveryChoice) {
  c.Run([&] { form->tbrBotoes->SetVisible(false); });
  ASSERT_TRUE(c.WaitFor([&] { return c.Prop("tbrBotoes", "hidden") == true; }));
  Choose("tbrBotoes", "0");
  EXPECT_TRUE(Executed().empty());
  int refused = 0;
  // A choice on a hidden control is counted by the session, not read from the control's
  // RefusedItems as in the earlier test.
  c.Run([&] { refused = c.session().RefusedEvents(); });
  EXPECT_EQ(refused, 1);
}

}  // namespace
}  // namespace orv::web
