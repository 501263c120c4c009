// The rows a statement reads from a test database, for comparing with what a test expects.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_database.h"

namespace orv::test {

// Each row of `sql` on `banco` as its columns' texts joined by "|", a null as "".
std::vector<std::string> LinhasDe(const TestDatabase& banco, const std::string& sql);

}  // namespace orv::test
