// Calls into the SDK that wait for the system, bounded by the library's timeouts.
//
// The SDK has no bound of its own on how long a logon, a call or a logoff may wait: a system
// that never answers would hold the calling thread, and with it the check, until the
// monitoring host gives up. So such calls run on a worker thread of the library, and the
// caller waits for them at most its timeout. A job that outlasts it is left to end on its
// own: it must own everything it uses (hold it by shared_ptr), and nothing it touched may be
// used again. The next job gets a new worker thread.
#pragma once

#include <functional>

namespace rfc32::nwrfc {

// Runs `job` on the worker thread and waits at most `timeout_ms` for it. True when it ended in
// time; false when it still runs. When no thread can be had, the job runs on the calling
// thread (unbounded) and true is returned.
bool run_bounded(std::function<void()> job, int timeout_ms);

}  // namespace rfc32::nwrfc
