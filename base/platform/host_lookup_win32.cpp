#include "base/platform/host_lookup.h"

namespace kolvameno::platform {

void hold_host_lookup_to_built_in_sources() {}  // Windows resolves names itself

}  // namespace kolvameno::platform
