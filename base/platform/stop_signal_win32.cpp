// Stop requests on Windows: the console events Ctrl+C, Ctrl+Break and closing the console.
#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "base/platform/stop_signal.h"

namespace kolvameno::platform {

namespace {

std::mutex stop_mutex;
std::condition_variable stop_arrived;
int stop_event = -1;

// Runs on a thread of its own that the system starts for the console event.
BOOL WINAPI on_console_event(DWORD event) {
  {
    std::lock_guard<std::mutex> lock(stop_mutex);
    if (stop_event < 0) stop_event = static_cast<int>(event);
  }
  stop_arrived.notify_all();
  return TRUE;
}

}  // namespace

void catch_stop_requests() { SetConsoleCtrlHandler(on_console_event, TRUE); }

int wait_for_stop_request() {
  std::unique_lock<std::mutex> lock(stop_mutex);
  stop_arrived.wait(lock, [] { return stop_event >= 0; });
  return stop_event;
}

}  // namespace kolvameno::platform
