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
    if (length < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kolvameno::platform::installation_native
