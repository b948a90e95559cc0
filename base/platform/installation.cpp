#include "base/platform/installation.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kolvameno::platform {

namespace {

// What read_whole() found.
enum class Read { Done, Absent, Failed };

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

// Reads the file `path` whole into `content`.
Read read_whole(const std::string& path, std::string& content) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");  // the open itself refuses a directory
  if (stream == nullptr) return errno == ENOENT ? Read::Absent : Read::Failed;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) content.append(buffer, got);
  const bool failed = std::ferror(stream) != 0;
  std::fclose(stream);
  return failed ? Read::Failed : Read::Done;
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

// Reads the file `path` whole into `content`: a plain file only. A directory, pipe or
// device is not read, so that no special file can block a check (the open does not wait
// for a pipe's writer either).
Read read_whole(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Read::Absent : Read::Failed;
  struct stat info {};
  bool done = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[4096];
  while (done) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) done = false;
    if (done) content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return done ? Read::Done : Read::Failed;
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

InstallationFile read_installation_file(std::string_view name) {
  InstallationFile file;
  file.exists = true;  // until shown otherwise: an unknown directory is no absent file
  const std::string directory = executable_directory();
  if (directory.empty()) return file;
  std::string content;
  switch (read_whole(directory + std::string(name), content)) {
    case Read::Done:
      file.content = std::move(content);
      break;
    case Read::Absent:
      file.exists = false;
      break;
    case Read::Failed:
      break;
  }
  return file;
}

}  // namespace kolvameno::platform
