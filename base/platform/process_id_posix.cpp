#include <unistd.h>

#include "base/platform/process_id.h"

namespace kolvameno::platform {

long process_id() { return static_cast<long>(getpid()); }

}  // namespace kolvameno::platform
