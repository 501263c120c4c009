// The date boxes of a search's filter, checked before the search runs.
#pragma once

#include <initializer_list>

namespace orv::web {
class DateEdit;
}  // namespace orv::web

namespace orv {

// A filled box that holds no real date gives "Data inválida!" (error), takes the focus and makes the answer
// false, so that the search stops instead of dropping the date.
bool DatasDoFiltroValidas(std::initializer_list<web::DateEdit*> Datas);

}  // namespace orv
