// The replacement of atomic_file.h on POSIX: an exclusive create, then rename(), which
// replaces the target at once, also while readers have it open.
#include "base/platform/atomic_file_native.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace kolvameno::platform::atomic_file_native {

std::FILE* create_exclusive(const std::string& path, FileForm form) {
  // With O_EXCL a link in the place fails the create too (EEXIST), wherever it leads.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      form == FileForm::SecretText ? 0600 : 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, form == FileForm::SecretText ? "w" : "wb");
  if (file == nullptr) {
    const int code = errno;
    close(fd);
    unlink(path.c_str());
    errno = code;
  }
  return file;
}

void remove(const std::string& path) { unlink(path.c_str()); }

// rename() gives the name to the new file: a link under the name is replaced, not followed.
bool move_over(const std::string& from, const std::string& to, std::string& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = "cannot move " + from + " to " + to + ": " + std::strerror(errno);
  return false;
}

std::vector<std::string> names_beginning_with(const std::string& directory,
                                              const std::string& prefix) {
  std::vector<std::string> names;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = readdir(stream)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
      names.emplace_back(entry->d_name);
  }
  closedir(stream);
  return names;
}

std::optional<std::chrono::seconds> age_of_regular_file(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const std::time_t now = std::time(nullptr);
  if (now < info.st_mtime) return std::nullopt;
  return std::chrono::seconds(now - info.st_mtime);
}

}  // namespace kolvameno::platform::atomic_file_native
