/*
 * Passes paths on byte for byte: no drive table exists, so mapping a path never fails here and a
 * miss has no second path to try.
 */
#include "base/platform/files.h"
#include "base/platform/files_native.h"

#include <direct.h>

#include <cstdlib>

namespace kolvameno::platform {

bool maps_windows_paths() { return false; }
void set_drive_directory(char, std::string) {}
std::optional<std::string> native_path(std::string_view windows_path) {
  return std::string(windows_path);
}

std::string working_directory() {
  char* directory = _getcwd(nullptr, 0);  // allocated to fit by the C runtime
  if (directory == nullptr) return {};
  // The text is copied before the runtime's buffer, which is ours to free, goes away.
  std::string text = directory;
  std::free(directory);
  return text;
}

namespace files_native {

const bool kEmulatesTextMode = false;

std::optional<std::string> written_path(std::string_view windows_path) {
  return std::string(windows_path);
}

std::optional<std::string> matched_after_miss(std::string_view, const std::string&) {
  return std::nullopt;  // the file system matches names itself
}

}  // namespace files_native

}  // namespace kolvameno::platform
