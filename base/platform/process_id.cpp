/*
 * Gives the process number as a long, from GetCurrentProcessId on Windows and getpid elsewhere.
 */
#include "base/platform/process_id.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kolvameno::platform {

long process_id() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace kolvameno::platform
