// A test program run again as a child for one of its cases.
#pragma once

#include <cstdlib>

namespace orv::test {

// The child runs the case its filter names, whatever share of the cases (ctest's SHARDS) the parent
// runs; the parent read its own share when it started.
inline void UnshardChildren() {
  ::unsetenv("GTEST_TOTAL_SHARDS");
  ::unsetenv("GTEST_SHARD_INDEX");
}

}  // namespace orv::test
