// A new file on POSIX: created readable and writable by its owner only.
#include <fcntl.h>
#include <unistd.h>

#include "base/platform/new_file_native.h"

namespace kolvameno::platform::new_file_native {

int open_for_writing(const std::string& native_path, bool replace) {
  return open(native_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL),
              0600);
}

std::FILE* stream_of(int fd) {
  std::FILE* file = fdopen(fd, "w");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace kolvameno::platform::new_file_native
