#include "base/platform/crash_dumps.h"

#include <windows.h>

namespace kolvameno::platform {

namespace {

// WER_FAULT_REPORTING_FLAG_NOHEAP of the Windows SDK's werapi.h, which mingw-w64's lacks.
constexpr DWORD kReportWithoutHeap = 1;

// The unhandled exception ends the process with its code; Windows Error Reporting, which the
// system's own filter would call, is never told.
LONG WINAPI end_without_report(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

}  // namespace

void refuse_crash_dumps() {
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(end_without_report);
  // WerSetFlags is looked up, not imported: a system without it still runs the program.
  using SetFlags = HRESULT(WINAPI*)(DWORD);
  if (HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
    if (auto set_flags = reinterpret_cast<SetFlags>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "WerSetFlags")))) {
      set_flags(kReportWithoutHeap);
    }
  }
}

}  // namespace kolvameno::platform
