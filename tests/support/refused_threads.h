// A process that has no thread left to give, as one whose memory or thread limit is reached.
// While a RefusedThreads lives, pthread_create() fails with EAGAIN, so std::thread throws.
// POSIX builds only (the test program's own pthread_create stands in front of the C
// library's).
#pragma once

namespace kolvameno::testing {

class RefusedThreads {
 public:
  RefusedThreads();
  ~RefusedThreads();
  RefusedThreads(const RefusedThreads&) = delete;
  RefusedThreads& operator=(const RefusedThreads&) = delete;
};

}  // namespace kolvameno::testing
