// A directory listing that breaks part way, as one on a network share that goes away or a
// directory removed while it is read. While a FailingReaddir lives, readdir() hands out the
// first `entries` names other than "." and ".." of each listing and then fails with EIO.
// POSIX builds only (the test program's own readdir stands in front of the C library's).
#pragma once

namespace kolvameno::testing {

class FailingReaddir {
 public:
  explicit FailingReaddir(int entries);
  ~FailingReaddir();
  FailingReaddir(const FailingReaddir&) = delete;
  FailingReaddir& operator=(const FailingReaddir&) = delete;
};

}  // namespace kolvameno::testing
