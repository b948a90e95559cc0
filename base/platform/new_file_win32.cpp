// A new file on Windows, in the C runtime's text mode; it takes the access rights of its
// directory.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "base/platform/new_file_native.h"

namespace kolvameno::platform::new_file_native {

int open_for_writing(const std::string& native_path, bool replace) {
  return _open(native_path.c_str(), _O_WRONLY | _O_CREAT | _O_TEXT | (replace ? O_TRUNC : O_EXCL),
               _S_IREAD | _S_IWRITE);
}

std::FILE* stream_of(int fd) {
  std::FILE* file = _fdopen(fd, "w");
  if (file == nullptr) _close(fd);
  return file;
}

}  // namespace kolvameno::platform::new_file_native
