/*
 * Maps Windows paths onto POSIX ones through a single drive table, which set_drive_directory()
 * changes and every mapping here reads, so a drive must be set before paths on it are mapped.
 */
#include "base/platform/files.h"
#include "base/platform/files_native.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/ascii.h"
#include "base/platform/path_mapping.h"

namespace kolvameno::platform {

namespace {
DriveTable& drives() {
  static DriveTable table;
  return table;
}
}  // namespace

bool maps_windows_paths() { return true; }

void set_drive_directory(char letter, std::string directory) {
  // Either case reaches the same slot: 'd' becomes 'D', slot 3.
  letter = upper_case(letter);
  if (letter < 'A' || letter > 'Z') return;
  drives()[static_cast<std::size_t>(letter - 'A')] = std::move(directory);
}

std::optional<std::string> native_path(std::string_view windows_path) {
  return map_windows_path(windows_path, drives());
}

std::string working_directory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE, a buffer too small, is worth another try; doubling from 256 bytes ends after a
    // try with 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

namespace files_native {

const bool kEmulatesTextMode = true;

std::optional<std::string> written_path(std::string_view windows_path) {
  return written_native_path(windows_path, drives());
}

std::optional<std::string> matched_after_miss(std::string_view windows_path,
                                              const std::string& written) {
  std::optional<std::string> matched = map_windows_path(windows_path, drives(), true);
  // The same path again would only miss again, so it counts as no match.
  if (!matched || *matched == written) return std::nullopt;
  return matched;
}

}  // namespace files_native

}  // namespace kolvameno::platform
