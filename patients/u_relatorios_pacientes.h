// The built-in layout files of the patient register's printouts (patients/relatorios).
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The text of a built-in layout file; throws std::out_of_range for an unknown name.
std::string_view LayoutPacientes(const std::string& nome);

}  // namespace orv
