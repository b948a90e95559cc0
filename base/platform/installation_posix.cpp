/*
 * Asks /proc/self/exe for the program's path and tells rooted paths from relative ones; no path
 * here is of the kind Current.
 */
#include "base/platform/installation.h"
#include "base/platform/installation_native.h"

#include <vector>

#include <unistd.h>

namespace kolvameno::platform::installation_native {

const char* const kSeparators = "/";

std::string executable_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return {};
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer may
    // be truncated and is retried at twice the size, up to 65536.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    if (buffer.size() >= 65536) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kolvameno::platform::installation_native

namespace kolvameno::platform {

PathKind path_kind(std::string_view path) {
  return !path.empty() && path.front() == '/' ? PathKind::Full : PathKind::Relative;
}

}  // namespace kolvameno::platform
