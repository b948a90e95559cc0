/*
 * Gets the program's path from the module file name and classifies paths by their drive letter and
 * leading separators, taking both slashes as separators.
 */
#include "base/platform/installation.h"
#include "base/platform/installation_native.h"

#include <vector>

#include <windows.h>

namespace kolvameno::platform::installation_native {

const char* const kSeparators = "\\/";

std::string executable_path() {
  // The path can be longer than MAX_PATH; grow the buffer until it fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A path that fits is reported without its terminator, so a length equal to the buffer's size
    // means it was cut. The sizes double from 260 to 33280, the last one tried.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kolvameno::platform::installation_native

namespace kolvameno::platform {

PathKind path_kind(std::string_view path) {
  const auto separator = [&](std::size_t i) {
    return path.size() > i && (path[i] == '\\' || path[i] == '/');
  };
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // Full must be tested first, since "C:\x" and "\\server" would also pass the test for Current.
  if ((drive && separator(2)) || (separator(0) && separator(1))) return PathKind::Full;
  if (drive || separator(0)) return PathKind::Current;
  return PathKind::Relative;
}

}  // namespace kolvameno::platform
