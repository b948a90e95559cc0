// Special files in place of the small files the programs read (POSIX): a FIFO, a link to a
// device, and a guard that a call which must not wait on them returns promptly.
// Header-only, so that the test programs of other modules can use it too.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

namespace kolvameno::testing {

// Makes a FIFO at `path`; false (with a test failure) when it cannot be made.
inline bool make_fifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) == 0) return true;
  ADD_FAILURE() << "cannot make the FIFO " << path;
  return false;
}

// Makes `path` a link to a device that never runs dry: reading it gives bytes for ever.
inline void link_to_endless_device(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_symlink("/dev/zero", path, error);
  if (error) ADD_FAILURE() << "cannot link " << path << " to /dev/zero: " << error.message();
}

// Runs `call`, which must not wait on the FIFO at `fifo`: when it has not returned within a
// few seconds, that is a test failure, and the FIFO is opened from the other side (for
// reading and for writing) so that the call can go on and the test end.
inline void expect_returns_promptly(const std::filesystem::path& fifo,
                                    const std::function<void()>& call) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    done.get();
    return;
  }
  ADD_FAILURE() << "waited on the FIFO " << fifo;
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);  // a waiting reader now sees the end of the file
  done.get();
  if (reader >= 0) ::close(reader);
}

}  // namespace kolvameno::testing

#endif  // !_WIN32
