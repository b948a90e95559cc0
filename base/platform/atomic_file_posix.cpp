// The replacement of atomic_file.h on POSIX: an exclusive create, then rename().
#include "base/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/platform/process_id.h"

namespace kolvameno::platform {

namespace {

// Each try a name no other replacement uses: the process id tells processes apart, the count
// the replacements of one process (of any thread).
std::string temporary_name(const std::string& path) {
  static std::atomic<unsigned> count{0};
  return path + "." + std::to_string(process_id()) + "-" + std::to_string(++count) + ".tmp";
}

std::string why(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

FileReplacement::FileReplacement(std::string native_path) : path_(std::move(native_path)) {
  // A name left behind by a process that ended on the way is taken as used: the next one.
  for (int tries = 0; tries < 100; ++tries) {
    temporary_ = temporary_name(path_);
    const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    file_ = fdopen(fd, "wb");
    if (file_ != nullptr) return;
    close(fd);
    break;
  }
  error_ = why("cannot create", temporary_);
  unlink(temporary_.c_str());
  temporary_.clear();
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool FileReplacement::commit() {
  if (file_ == nullptr) {
    if (error_.empty()) error_ = "the replacement of " + path_ + " is over";
    return false;
  }
  const int write_error = std::ferror(file_) != 0 ? errno : 0;
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0 || write_error != 0) {
    if (write_error != 0) errno = write_error;
    error_ = why("cannot write", temporary_);
    abandon();
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = why("cannot move " + temporary_ + " to", path_);
    abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace kolvameno::platform
