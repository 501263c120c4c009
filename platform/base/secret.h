// Secrets kept in memory only as long as they are used.
#pragma once

#include <string>

namespace orv {

// Overwrites the text's bytes (in a way the compiler does not drop) and leaves it empty.
void WipeSecret(std::string& secret);

}  // namespace orv
