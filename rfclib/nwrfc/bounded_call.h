// Calls into the SDK that wait for the system, bounded by the library's timeouts.
//
// The SDK has no bound of its own on how long a logon, a call or a logoff may wait: a system
// that never answers would hold the calling thread, and with it the check, until the
// monitoring host gives up. So the backend keeps a thread of its own, which bounds the waits
// in one of two ways:
//
//   watched    the call runs on the caller's thread and the library's thread watches its
//              deadline; when the deadline passes first, that thread runs `on_late` (which
//              records the timeout and tells the installed error handler; the sensor's
//              handler ends the process). The call itself goes on until the SDK returns.
//              Nothing is handed from thread to thread on the way, nor is the library's thread
//              woken (it looks at the deadline now and then): the measured times are the
//              SDK's own. Used when an error handler is installed.
//   handed on  the call runs on the library's thread and the caller waits for it at most its
//              timeout; a call that outlasts it is left to end on its own (it must own all it
//              uses, held by shared_ptr, and nothing it touched may be used again), and the
//              next one gets a new thread. Used without an error handler, which could not end
//              a watched call in time.
//
// Called on the library's thread itself (an error handler that closes connections), a call
// runs there, unbounded.
#pragma once

#include <functional>

namespace rfc32::nwrfc {

// Starts the library's thread ahead of its first use, so that its start overlaps what the
// caller does meanwhile (loading the SDK). Nothing when it runs already.
void start_worker();

enum class Bounded {
  InTime,  // the call ended within its timeout
  Late,    // a watched call passed its deadline (on_late has run) and has ended since
  Left,    // a call handed on still runs: it is left to end on its own
};

// Runs `job` watched, with `on_late` told at the deadline, or handed on when `on_late` is
// empty. When no thread can be had, the job runs on the calling thread, unbounded.
Bounded run_bounded(std::function<void()> job, int timeout_ms, std::function<void()> on_late);

}  // namespace rfc32::nwrfc
