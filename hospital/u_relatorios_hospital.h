// The hospital forms' built-in report layouts.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_hospital_files();
}
