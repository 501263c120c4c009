// The controls that hold others: panels, page controls and their tab sheets (declared in controls.h).
#include "platform/web/controls.h"

#include "platform/web/json_out.h"
#include "platform/web/protocol.h"
#include "platform/web/session.h"

namespace orv::web {

// --- Panel ---------------------------------------------------------------------------------------

Panel::Panel(Container* parent, std::string name, Direction direction)
    : Container(parent, std::move(name)), direction_(direction) {}

void Panel::SetDirection(Direction direction) {
  if (Assign(direction_, direction)) Changed();
}

void Panel::SetTitle(const std::string& title) {
  if (Assign(title_, title)) Changed();
}

void Panel::SetBorderVisible(bool border) {
  if (Assign(border_, border)) Changed();
}

// Properties in their plain state are left out, so the reader must take a missing field as false
// or empty.
void Panel::WriteProps(JsonOut& out) const {
  if (direction_ == Direction::kRow) out.Field("row", true);
  if (!title_.empty()) out.Field("title", title_);
  if (border_) out.Field("border", true);
}

// Click is listed only while a handler is set, and HandleEvent tests the handler again before
// calling it.
void Panel::ListEvents(std::vector<const char*>& events) const {
  if (OnClick) events.push_back("click");
}

void Panel::HandleEvent(const ClientEvent& ev) {
  if (ev.name == "click" && OnClick) OnClick();
}

// --- PageControl and TabSheet --------------------------------------------------------------------

PageControl::PageControl(Container* parent, std::string name) : Container(parent, std::move(name)) {}

TabSheet* PageControl::AddPage(const std::string& name, const std::string& caption) {
  TabSheet* page = Add<TabSheet>(name, caption);
  // The first page added becomes active without OnChange being fired.
  if (!active_) active_ = page;
  return page;
}

// Keeps child order and leaves out children that are not tab sheets. Hidden and closing pages are
// included, so callers must filter them where it matters.
std::vector<TabSheet*> PageControl::Pages() const {
  std::vector<TabSheet*> pages;
  for (Control* c : Children()) {
    if (auto* t = dynamic_cast<TabSheet*>(c)) pages.push_back(t);
  }
  return pages;
}

int PageControl::PageCount() const { return static_cast<int>(Pages().size()); }

void PageControl::SetActivePage(TabSheet* page) {
  // The new page is stored before OnChange runs, so the handler already sees it as active. Setting
  // the current page again fires nothing.
  if (Assign(active_, page)) {
    Changed();
    if (OnChange) OnChange();
  }
}

TabSheet* PageControl::FindPage(const std::string& name) const {
  for (TabSheet* t : Pages()) {
    if (t->Name() == name) return t;
  }
  return nullptr;
}

void PageControl::SetTabBarVisible(bool visible) {
  if (Assign(tab_bar_, visible)) Changed();
}

// With pages A, B, C and B active, closing B picks A; if A is closing too, it picks C. When no
// other page is left, the active page becomes null. OnChange is not fired for this switch.
void PageControl::PageClosing(TabSheet* page) {
  if (active_ != page) return;
  // The page before the closed one takes its place, else the next one.
  TabSheet* next = nullptr;
  auto pages = Pages();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] != page) continue;
    // The decrement inside the test walks from i - 1 down to 0 and skips the loop for i = 0,
    // without the unsigned index wrapping into use.
    for (size_t j = i; j-- > 0;) {
      if (!pages[j]->Closing()) {
        next = pages[j];
        break;
      }
    }
    for (size_t j = i + 1; !next && j < pages.size(); ++j) {
      if (!pages[j]->Closing()) next = pages[j];
    }
  }
  active_ = next;
  Changed();
}

void PageControl::HandleEvent(const ClientEvent& ev) {
  if (ev.name != "tabchange") return;
  Control* target = GetSession().FindControl(ev.value);
  auto* page = dynamic_cast<TabSheet*>(target);
  // The id comes from the browser and is looked up in the whole session, so the page must prove to
  // be a visible, open tab of this very control.
  if (!page || page->Parent() != this || !page->Visible() || page->Closing()) return;
  if (page == active_) return;
  // A disabled tab is not chosen, whatever the browser sent: it goes back to the active page.
  if (!page->Enabled()) return Changed();
  active_ = page;  // the browser already shows it
  if (OnChange) OnChange();
}

void PageControl::WriteProps(JsonOut& out) const {
  if (active_) out.Field("active", active_->Id());
  if (!tab_bar_) out.Field("notabs", true);
}

TabSheet::TabSheet(Container* parent, std::string name, std::string caption)
    : Container(parent, std::move(name)), caption_(std::move(caption)) {}

TabSheet::~TabSheet() {
  // A sheet destroyed without Close must not leave active_ dangling; no replacement is chosen.
  // When the page control itself is being destroyed, its children die in ~Container, where the
  // cast gives null and the already destroyed active_ is left alone.
  if (auto* pc = dynamic_cast<PageControl*>(Parent()); pc && pc->active_ == this) pc->active_ = nullptr;
}

void TabSheet::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) Changed();
}

void TabSheet::SetTabVisible(bool visible) {
  if (Assign(tab_visible_, visible)) Changed();
}

void TabSheet::SetClosable(bool closable) {
  if (Assign(closable_, closable)) Changed();
}

void TabSheet::SetImageIndex(int index) {
  if (Assign(image_index_, index)) Changed();
}

void TabSheet::Close() {
  if (closing_) return;
  bool allow = true;
  if (OnClose) OnClose(allow);
  // closing_ is tested again because OnClose may itself have closed the sheet.
  if (!allow || closing_) return;
  closing_ = true;
  SetVisible(false);
  // Must run while the sheet is still among the children, as PageClosing looks for the replacement
  // from its position.
  if (auto* pc = dynamic_cast<PageControl*>(Parent())) pc->PageClosing(this);
  // Deletion is deferred because Close can be running inside this sheet's own HandleEvent.
  if (Parent()) Parent()->FreeLater(this);
}

void TabSheet::HandleEvent(const ClientEvent& ev) {
  // Only a closable sheet obeys the browser; Close called from the program does not look at
  // closable_.
  if (ev.name == "tabclose" && closable_) Close();
}

void TabSheet::WriteProps(JsonOut& out) const {
  out.Field("text", caption_);
  if (!tab_visible_) out.Field("notab", true);
  if (closable_) out.Field("closable", true);
  // Zero is a valid image index; a negative one means no image.
  if (image_index_ >= 0) out.Field("image", image_index_);
}

}  // namespace orv::web
