#include "base/platform/installation.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kolvameno::platform {

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";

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

#else
constexpr const char* kSeparators = "/";

std::string executable_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    if (buffer.size() >= 65536) return {};
    buffer.resize(buffer.size() * 2);
  }
}

#endif

}  // namespace

std::string executable_directory() {
  // Asked for by the settings and by the library's own settings; the answer cannot change.
  static const std::string directory = [] {
    const std::string path = executable_path();
    const std::size_t end = path.find_last_of(kSeparators);
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
  }();
  return directory;
}

InstallationFile read_installation_file(std::string_view name, std::uint64_t limit) {
  InstallationFile file;
  file.exists = true;  // until shown otherwise: an unknown directory is no absent file
  const std::string directory = executable_directory();
  if (directory.empty()) {
    file.refusal = FileRefusal::Unreadable;
    file.reason = "cannot be found (the program's directory is unknown)";
    return file;
  }
  FileContent read = read_regular_file(directory + std::string(name), limit);
  file.exists = read.refusal != FileRefusal::Missing;
  file.refusal = read.refusal;
  file.reason = std::move(read.reason);
  file.content = std::move(read.bytes);
  return file;
}

}  // namespace kolvameno::platform
