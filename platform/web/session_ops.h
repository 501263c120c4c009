// An op of the browser update frame, built by the session's own files.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace orv::web {

// {"op": op, key: value...} as one JSON object.
std::string SimpleOp(const char* op, std::initializer_list<std::pair<const char*, std::string>> fields);

}  // namespace orv::web
