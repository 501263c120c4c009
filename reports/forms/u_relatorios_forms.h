// The built-in layout files of the report forms (reports/forms/relatorios), named by layout key.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// The text of a built-in layout file; throws std::out_of_range for an unknown name.
std::string_view LayoutRelatoriosForms(const std::string& nome);
// Every built-in layout file: name and text.
const std::vector<std::pair<std::string_view, std::string_view>>& LayoutsRelatoriosForms();

}  // namespace orv
