#include <windows.h>

#include "base/platform/process_end_native.h"

namespace kolvameno::platform::process_end_native {

// Not ExitProcess (nor the C runtime's _exit, which calls it): that takes the loader's lock.
void end_at_once(int exit_code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
  // Reached only when it failed: the orderly end is all that is left.
  ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace kolvameno::platform::process_end_native
