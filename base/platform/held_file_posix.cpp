// The held files of held_file.h on POSIX: O_APPEND, and a shared flock until the end.
#include "base/platform/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace kolvameno::platform {

namespace {

// Whether `fd` is the file that `path` names now (and not one removed since it was opened).
bool still_named(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return fstat(fd, &open_file) == 0 && stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Takes a shared lock of `fd`, trying again until `deadline` while another process holds it
// exclusively (any process that can read the file can, for as long as it likes: a blocking
// lock would wait for it for ever), and at least once. False when it is not taken.
bool lock_shared_by(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The files this process holds, by path: open, locked shared, until the process ends.
struct Held {
  std::mutex mutex;
  std::map<std::string, int> files;
};

Held& held() {
  static Held* files = new Held;  // never destroyed: the files stay held to the very end
  return *files;
}

// The held file for `path`, opened and locked when not yet held; -1 when it cannot be.
int hold(const std::string& path, std::map<std::string, int>& files) {
  const auto found = files.find(path);
  if (found != files.end()) {
    if (still_named(found->second, path)) return found->second;
    close(found->second);  // removed behind the lock's back (by hand): start a new one
    files.erase(found);
  }
  // A removal may take the file away between the open and the lock; then the file opened is
  // no longer the one of that name, and the open is made again.
  const auto deadline = std::chrono::steady_clock::now() + kHeldFileWaitBound;
  for (int tries = 0; tries < 100; ++tries) {
    int fd;
    do {
      // Non-blocking, so that a FIFO under the name is refused at once instead of waited for.
      // A link under the name is refused (ELOOP), never followed: it would have the text
      // appended to whatever file it leads to, or create the file a dangling one names.
      // Refused rather than replaced, as anything else that is not a regular file is: what
      // someone put there is left alone, and only the trace of this failure is missing.
      fd = open(path.c_str(),
                O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // only ever a regular file
      close(fd);
      return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A file system without locks, or a lock another process keeps past the bound, still
    // gets the text, only without the hold.
    if (!lock_shared_by(fd, deadline) || still_named(fd, path)) {
      files[path] = fd;
      return fd;
    }
    close(fd);
  }
  return -1;
}

}  // namespace

bool append_held_text(const std::string& native_path, std::string_view text) {
  Held& files = held();
  std::lock_guard<std::mutex> lock(files.mutex);
  const int fd = hold(native_path, files.files);
  if (fd < 0) return false;
  // One write: with O_APPEND the system puts all of it at the end in one step.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool remove_unless_held(const std::string& native_path) {
  // A link is no file of ours (nothing was appended through it): it is left as it is.
  const int fd =
      open(native_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // nothing but a file is removed
    close(fd);
    return false;
  }
  bool removed = false;
  // Appenders lock before they write, so with the exclusive lock no appender can be between
  // its write and its end; and one that opens the file now finds it gone once it is locked.
  // (A file system without locks cannot tell: the file is removed, as without holds.)
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if ((locked || errno != EWOULDBLOCK) && still_named(fd, native_path)) {
    removed = unlink(native_path.c_str()) == 0 || errno == ENOENT;
  }
  close(fd);
  return removed;
}

}  // namespace kolvameno::platform
