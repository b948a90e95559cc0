#include "base/platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ under glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kolvameno::platform {

void return_large_blocks_at_once() {
#if defined(__GLIBC__)
  // A fixed threshold also ends glibc's raising of it.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
#endif
}

}  // namespace kolvameno::platform
