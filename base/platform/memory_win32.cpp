#include "base/platform/memory.h"

namespace kolvameno::platform {

void return_large_blocks_at_once() {}  // the heap does so already

}  // namespace kolvameno::platform
