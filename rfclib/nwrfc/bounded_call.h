// Steps of the SDK that may wait without end, bounded by a deadline.
//
// The SDK bounds how long it waits for a connection to be made, but not how long it waits for
// the system's answer, nor how long its own code or the system's loader takes: a system that
// never answers, a library whose start never returns, would hold the calling thread, and with
// it the check, until the monitoring host gives up. So every step that may wait (loading the
// SDK and asking its release, the logon, a call, the logoff) runs on the library's thread, and
// the caller waits for it at most until its deadline. A step for which no thread can be had
// fails; it is never run on the caller's thread, where nothing would bound it.
//
// A job that outlasts its deadline is left to end on its own: it owns all it uses (held by
// shared_ptr), and nothing it touched is used again. The next job gets a new thread. From
// then on the process ends without its orderly teardown (platform::end_abruptly_from_now_on),
// which could wait for the thread left behind for ever.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace rfc32::nwrfc {

using Clock = std::chrono::steady_clock;

// A moment to be done by, and the timeout it was set with, for the messages of a step that
// passed it.
struct Deadline {
  Clock::time_point at;
  int timeout_ms = 0;
};

// The deadline `timeout_ms` from now.
inline Deadline deadline_in(int timeout_ms) {
  return {Clock::now() + std::chrono::milliseconds(timeout_ms), timeout_ms};
}

// How a job went.
struct Bounded {
  enum Outcome {
    InTime,  // the job ended before its deadline
    Failed,  // the job could not be carried out, or threw: `failure` says why, and what it
             // found is not to be read
    Left,    // the job still runs: it is left to end on its own
  };
  Outcome outcome = InTime;
  std::string failure;  // of Failed, in words: "no thread for the SDK's call", "out of memory"
};

// Runs `job` on the library's thread (started at the first job) and waits for it until
// `deadline`. When no thread can be had, the job is not run (on the calling thread it would
// be waited for without a bound): Failed. A job that throws is Failed too, with the words of
// its exception ("out of memory" for std::bad_alloc, else what()).
Bounded run_bounded(std::function<void()> job, const Deadline& deadline);

}  // namespace rfc32::nwrfc
