/*
 * Tells this process's number and tests another by opening it; a refusal for lack of access still
 * shows that it exists.
 */
#include <windows.h>

#include "base/platform/process_id.h"

namespace kolvameno::platform {

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

bool process_runs(long id) {
  if (id <= 0 || static_cast<long>(static_cast<DWORD>(id)) != id) return false;
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  // An ended process can still be opened while handles to it remain, so its exit code is checked
  // too.
  const bool runs = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

}  // namespace kolvameno::platform
