#include "base/platform/stop_signal.h"

#ifdef _WIN32
#include <condition_variable>
#include <mutex>
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#endif

namespace kolvameno::platform {

#ifdef _WIN32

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

#else

namespace {

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

// Blocked signals are inherited by every thread started later, so the only place they are
// taken is sigwait() below: no handler runs in the middle of a thread's work.
void catch_stop_requests() {
  const sigset_t set = stop_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int wait_for_stop_request() {
  const sigset_t set = stop_set();
  for (;;) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) == 0) return signal_number;
  }
}

#endif

}  // namespace kolvameno::platform
