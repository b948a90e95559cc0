/*
 * Overrides the C library's sources for host names where __GLIBC__ is defined, else does nothing.
 */
#include "base/platform/host_lookup.h"

#if defined(__GLIBC__)
#include <nss.h>
#endif

namespace kolvameno::platform {

void hold_host_lookup_to_built_in_sources() {
#if defined(__GLIBC__)
  __nss_configure_lookup("hosts", "files dns");
#endif
}

}  // namespace kolvameno::platform
