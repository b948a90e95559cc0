// What both platforms share of new_file.h; the file is opened in new_file_posix.cpp and
// new_file_win32.cpp (new_file_native.h).
#include "base/platform/new_file.h"

#include <cerrno>

#include "base/platform/new_file_native.h"

namespace kolvameno::platform {

NewFile create_new_text(const std::string& native_path, bool replace) {
  const int fd = new_file_native::open_for_writing(native_path, replace);
  if (fd < 0) return {errno == EEXIST ? NewFileStatus::Exists : NewFileStatus::Failed, nullptr};
  std::FILE* file = new_file_native::stream_of(fd);
  if (file == nullptr) return {NewFileStatus::Failed, nullptr};
  return {NewFileStatus::Created, file};
}

}  // namespace kolvameno::platform
