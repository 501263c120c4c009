// The form host of the main form: every non-report form is shown as a closable tab of the main page
// control, at most one tab per form name; asking again for an open form brings its tab forward.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/web/controls.h"
#include "platform/web/form.h"

namespace orv::web {

// Shown by the main form when the page control already holds ten pages (its hidden first page included).
inline constexpr const char* kTextoLimitePaginas =
    "Você excedeu o número máximo de telas abertas. Feche uma das páginas e tente novamente!";
inline constexpr int kLimitePaginas = 10;

class TFormManager {
 public:
  // `page_control` keeps its first page (the hidden start page) while forms come and go.
  TFormManager(Form* owner, PageControl* page_control);

  // Shows the form in its tab (a new tab named "UniTabSheet" + the form's name, or the one it already
  // has). `imagem` is the tab's image index, -1 for none.
  void ShowForm(Form* formulario, const std::string& titulo, int imagem = -1);

  // The open form of that name, or nullptr.
  Form* FindForm(const std::string& name) const;
  int OpenForms() const { return static_cast<int>(FFormCache.size()); }
  // Pages of the page control, the start page included and tabs being closed not counted.
  int PageCount() const;
  // True when another form would pass the limit of open pages.
  bool LimiteExcedido() const { return PageCount() >= kLimitePaginas; }
  // Runs when the last form's tab goes and the start page under the page control shows again.
  std::function<void()> OnInicio;

 private:
  void FormClose(Form* form, CloseAction& action);
  void TabClose(TabSheet* tab, bool& allow);
  void HideWhenEmpty();
  void MostraInicio();

  Form* FOwner;
  PageControl* FPageControl;
  std::map<std::string, Form*> FFormCache;
  std::map<Form*, TabSheet*> FFormToTab;
};

}  // namespace orv::web
