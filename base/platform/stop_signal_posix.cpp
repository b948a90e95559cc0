// Stop requests on POSIX: SIGTERM and SIGINT, held back in every thread and taken by
// sigwait().
#include <pthread.h>

#include <csignal>

#include "base/platform/stop_signal.h"

namespace kolvameno::platform {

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

}  // namespace kolvameno::platform
