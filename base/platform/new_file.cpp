#include "base/platform/new_file.h"

#include <cerrno>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kolvameno::platform {

NewFile create_new_text(const std::string& native_path, bool replace) {
  const int exclusive = replace ? O_TRUNC : O_EXCL;
#ifdef _WIN32
  const int fd = _open(native_path.c_str(), _O_WRONLY | _O_CREAT | _O_TEXT | exclusive,
                       _S_IREAD | _S_IWRITE);
#else
  const int fd = open(native_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | exclusive, 0600);
#endif
  if (fd < 0) return {errno == EEXIST ? NewFileStatus::Exists : NewFileStatus::Failed, nullptr};
#ifdef _WIN32
  std::FILE* file = _fdopen(fd, "w");
  if (file == nullptr) _close(fd);
#else
  std::FILE* file = fdopen(fd, "w");
  if (file == nullptr) close(fd);
#endif
  if (file == nullptr) return {NewFileStatus::Failed, nullptr};
  return {NewFileStatus::Created, file};
}

}  // namespace kolvameno::platform
