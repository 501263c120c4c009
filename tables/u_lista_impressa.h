// The registers' list printouts: a built-in layout over a copy of the form's list in its order, with the
// working unit's header.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/data/dataset.h"

namespace orv::report {
class Report;
}

namespace orv {

// Generates and shows `layout` (a built-in layout file of tables/relatorios) over the rows of `lista`
// under `titulo`; without `com_ordem` the copy keeps the rows' stored order. A stored default layout of
// `chave_padrao` (when given) replaces the built-in one. Throws when the layout is unknown or the copy fails.
void ImprimeLista(const data::TClientDataSet& lista, const std::string& titulo, const std::string& layout,
                  bool com_ordem = true, const std::string& chave_padrao = "");

// The same over the layout text `layout` (a subsystem's own built-in file), in the list's order;
// `prepara` runs on the loaded report before it is generated (filter lines, captions).
void ImprimeListaLayout(const data::TClientDataSet& lista, const std::string& titulo, std::string_view layout,
                        const std::function<void(report::Report&)>& prepara);

// The text of a built-in layout file; throws std::out_of_range for an unknown name.
std::string_view LayoutEmbutido(const std::string& nome);

}  // namespace orv
