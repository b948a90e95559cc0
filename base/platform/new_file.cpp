/*
 * Turns an exclusive create into a NewFile; errno is tested directly after the failure, before
 * another call can overwrite it.
 */
#include "base/platform/new_file.h"

#include <cerrno>

#include "base/platform/atomic_file_native.h"

namespace kolvameno::platform {

NewFile create_new_text(const std::string& native_path) {
  std::FILE* file = atomic_file_native::create_exclusive(native_path, FileForm::SecretText);
  if (file == nullptr) return {errno == EEXIST ? NewFileStatus::Exists : NewFileStatus::Failed};
  return {NewFileStatus::Created, file};
}

}  // namespace kolvameno::platform
