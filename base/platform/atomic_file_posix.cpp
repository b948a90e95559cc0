// The replacement of atomic_file.h on POSIX: an exclusive create, then rename(), which
// replaces the target at once, also while readers have it open.
#include "base/platform/atomic_file_native.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kolvameno::platform::atomic_file_native {

std::FILE* create_exclusive(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int code = errno;
    close(fd);
    unlink(path.c_str());
    errno = code;
  }
  return file;
}

void remove(const std::string& path) { unlink(path.c_str()); }

bool move_over(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = "cannot move " + from + " to " + to + ": " + std::strerror(errno);
  return false;
}

}  // namespace kolvameno::platform::atomic_file_native
