#include "base/platform/memory.h"

namespace kolvameno::platform {

void return_large_blocks_at_once() {}  // the heap has no such setting

}  // namespace kolvameno::platform
