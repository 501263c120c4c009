// The key of a query asked with its values, for results kept by what was asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/dataset.h"

namespace orv::data {

// The text and values of a query, each value with its kind (a double in all its digits): the same key,
// the same statement bound alike.
std::string QueryKey(std::string_view sql, const std::vector<TParam>& params);

}  // namespace orv::data
