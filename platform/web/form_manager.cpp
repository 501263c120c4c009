/*
 * Hosts forms as tabs, using one map from form name to form and another from form to tab. Closing
 * can start at either end: a form's OnClose leads to FormClose, a tab's to TabClose. Each erases
 * the form's tab entry before it closes the other side, so the call coming back finds no entry and
 * the recursion ends. The handlers hold the manager's address, so it must outlive the forms and
 * tabs it hosts.
 */
#include "platform/web/form_manager.h"

namespace orv::web {

namespace {

constexpr int kCorFundo = 16185078;   // hex F6F6F6
constexpr int kCorPainel = 6316032;   // dark teal behind the hosted form

}  // namespace

TFormManager::TFormManager(Form* owner, PageControl* page_control) : FOwner(owner), FPageControl(page_control) {}

int TFormManager::PageCount() const {
  int n = 0;
  for (TabSheet* t : FPageControl->Pages()) {
    if (!t->Closing()) ++n;
  }
  return n;
}

Form* TFormManager::FindForm(const std::string& name) const {
  auto it = FFormCache.find(name);
  return it == FFormCache.end() ? nullptr : it->second;
}

void TFormManager::ShowForm(Form* formulario, const std::string& titulo, int imagem) {
  const std::string name = formulario->Name();
  auto cached = FFormCache.find(name);
  // The name decides, not the object: a second form with an open name is not inserted, and its
  // title and image are ignored.
  if (cached == FFormCache.end()) {
    formulario->SetBorderVisible(false);
    formulario->SetColor(kCorFundo);
    formulario->AddCls("sem-borda");
    // The form's own handler still runs first; if it answers None, FormClose is skipped.
    auto previous = std::move(formulario->OnClose);
    formulario->OnClose = [this, formulario, previous](CloseAction& action) {
      if (previous) previous(action);
      if (action != CloseAction::None) FormClose(formulario, action);
    };
    formulario->SetFreeOnClose(true);
    FFormCache[name] = formulario;

    FPageControl->SetVisible(true);
    FPageControl->SetTabBarVisible(true);
    TabSheet* tab = FPageControl->AddPage("UniTabSheet" + name, titulo);
    tab->SetClosable(true);
    tab->SetImageIndex(imagem);
    tab->OnClose = [this, tab](bool& allow) { TabClose(tab, allow); };
    FFormToTab[formulario] = tab;

    Panel* panel = tab->Add<Panel>("pnl" + name);
    panel->SetAlign(Align::Client);
    panel->SetColor(kCorPainel);
    // Must precede Show: with a parent, the form travels in the container's tree instead of being
    // queued as a window.
    panel->Insert(formulario);
    formulario->SetAlign(Align::Client);
    formulario->Show();
    FPageControl->SetActivePage(tab);
    return;
  }
  auto tab = FFormToTab.find(cached->second);
  if (tab != FFormToTab.end()) FPageControl->SetActivePage(tab->second);
}

void TFormManager::FormClose(Form* form, CloseAction& action) {
  auto it = FFormToTab.find(form);
  if (it != FFormToTab.end()) {
    TabSheet* tab = it->second;
    if (form->Parent()) form->Parent()->Remove(form);
    FFormToTab.erase(it);
    tab->Close();
  }
  FFormCache.erase(form->Name());
  HideWhenEmpty();
  // Overrides a Hide chosen by the form's own handler.
  action = CloseAction::Free;
}

void TFormManager::TabClose(TabSheet* tab, bool& allow) {
  allow = true;
  for (auto it = FFormToTab.begin(); it != FFormToTab.end(); ++it) {
    if (it->second != tab) continue;
    Form* form = it->first;
    FFormToTab.erase(it);
    FFormCache.erase(form->Name());
    form->Close();  // runs FormClose, which finds no tab left to free
    if (form->Parent()) form->Parent()->Remove(form);
    break;
  }
  // The tab itself is freed by the page control once this returns.
  if (PageCount() <= 2) MostraInicio();
}

void TFormManager::HideWhenEmpty() {
  // Only the start page left: the dashboard under the page control shows again.
  if (PageCount() <= 1) MostraInicio();
}

void TFormManager::MostraInicio() {
  // One closing can get here more than once; this test keeps OnInicio to a single run.
  if (!FPageControl->Visible()) return;
  FPageControl->SetVisible(false);
  if (OnInicio) OnInicio();
}

}  // namespace orv::web
