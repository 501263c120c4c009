// The presentation month and competence texts of the AIH forms.
#pragma once

#include <string>
#include <string_view>

namespace orv::aih {

// "MM/YYYY" with MM 01 to 12 and four year digits (the trimmed text).
bool MesValido(std::string_view texto);
// "MM/YYYY" as YYYYMM; the text as it is when it is no month.
std::string MesAnoMes(std::string_view texto);

}  // namespace orv::aih
