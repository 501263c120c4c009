#include "platform/base/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orv {

void ConfigureAllocator() {
#if defined(__GLIBC__)
  // Blocks up to 32 MB (the allocator's largest setting) come from the heap, and its top is given back only
  // above 256 MB free.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace orv
