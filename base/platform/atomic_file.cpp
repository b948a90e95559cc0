#include "base/platform/atomic_file.h"

namespace kolvameno::platform {

bool write_file_atomically(const std::string& native_path, std::string_view content,
                           std::string& error) {
  FileReplacement replacement(native_path);
  if (replacement.file() != nullptr) {
    std::fwrite(content.data(), 1, content.size(), replacement.file());  // commit() checks it
  }
  if (!replacement.commit()) {
    error = replacement.error();
    return false;
  }
  return true;
}

}  // namespace kolvameno::platform
