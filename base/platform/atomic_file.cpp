#include "base/platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/platform/atomic_file_native.h"
#include "base/platform/process_id.h"

namespace kolvameno::platform {

namespace {

// Each try a name no other replacement uses: the process id tells processes apart, the count
// the replacements of one process (of any thread).
std::string temporary_name(const std::string& path) {
  static std::atomic<unsigned> count{0};
  return path + "." + std::to_string(process_id()) + "-" + std::to_string(++count) + ".tmp";
}

std::string why(const std::string& what, const std::string& path, int code) {
  return what + " " + path + ": " + std::strerror(code);
}

}  // namespace

FileReplacement::FileReplacement(std::string native_path) : path_(std::move(native_path)) {
  // A name left behind by a process that ended on the way is taken as used: the next one.
  int code = 0;
  for (int tries = 0; tries < 100; ++tries) {
    temporary_ = temporary_name(path_);
    file_ = atomic_file_native::create_exclusive(temporary_);
    if (file_ != nullptr) return;
    code = errno;
    if (code != EEXIST) break;
  }
  error_ = why("cannot create", temporary_, code);
  temporary_.clear();
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) atomic_file_native::remove(temporary_);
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
    error_ = why("cannot write", temporary_, write_error != 0 ? write_error : errno);
    abandon();
    return false;
  }
  if (!atomic_file_native::move_over(temporary_, path_, error_)) {
    abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

bool write_file_atomically(const std::string& native_path, std::string_view content,
                           std::string& error) {
  FileReplacement replacement(native_path);
  if (replacement.file() != nullptr) {
    std::fwrite(content.data(), 1, content.size(), replacement.file());  // commit() checks it
  }
  if (!replacement.commit()) {
    error = replacement.error();
    return false;
  }
  return true;
}

}  // namespace kolvameno::platform
