#include "base/platform/installation.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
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

// Whether nothing at all is under `path`.
bool absent(const std::string& path) {
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe != nullptr) {
    std::fclose(probe);
    return false;
  }
  return errno == ENOENT;
}

bool plain_file(const std::string&) { return true; }  // the open itself refuses a directory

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

bool absent(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// A directory, pipe or device is not read, so that no special file can block a check.
bool plain_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
#endif

}  // namespace

std::string executable_directory() {
  const std::string path = executable_path();
  const std::size_t end = path.find_last_of(kSeparators);
  if (end == std::string::npos) return {};
  return path.substr(0, end + 1);
}

InstallationFile read_installation_file(std::string_view name) {
  InstallationFile file;
  file.exists = true;  // until shown otherwise: an unknown directory is no absent file
  const std::string directory = executable_directory();
  if (directory.empty()) return file;
  const std::string path = directory + std::string(name);
  if (absent(path)) {
    file.exists = false;
    return file;
  }
  if (!plain_file(path)) return file;
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return file;
  std::string content;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) content.append(buffer, got);
  const bool failed = std::ferror(stream) != 0;
  std::fclose(stream);
  if (!failed) file.content = std::move(content);
  return file;
}

}  // namespace kolvameno::platform
