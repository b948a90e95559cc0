#include "base/platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/platform/atomic_file_native.h"
#include "base/platform/installation_native.h"
#include "base/platform/process_id.h"

namespace kolvameno::platform {

namespace {

constexpr std::string_view kTemporaryEnd = ".tmp";

// Each try a name no other replacement uses: the target's name, then the process id, which
// tells processes apart, and a count, which tells apart the replacements of one process (of
// any thread): "SapRfc.ini.1234-1.tmp".
std::string temporary_name(const std::string& path) {
  static std::atomic<unsigned> count{0};
  return path + "." + std::to_string(process_id()) + "-" + std::to_string(++count) +
         std::string(kTemporaryEnd);
}

// The process a temporary name of `target_name` names ("<target>.<pid>-<n>.tmp"); nothing
// for any other name.
std::optional<long> writer_of(std::string_view name, std::string_view target_name) {
  if (name.size() < target_name.size() + 1 + kTemporaryEnd.size() ||
      !name.starts_with(target_name) || name[target_name.size()] != '.' ||
      !name.ends_with(kTemporaryEnd)) {
    return std::nullopt;
  }
  const std::string_view numbers = name.substr(
      target_name.size() + 1, name.size() - target_name.size() - 1 - kTemporaryEnd.size());
  const auto digits = [](std::string_view text, std::size_t most) {
    return !text.empty() && text.size() <= most &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || !digits(numbers.substr(0, dash), 9) ||
      !digits(numbers.substr(dash + 1), 10)) {
    return std::nullopt;
  }
  return std::stol(std::string(numbers.substr(0, dash)));
}

// A temporary file that a replacement left behind when its process ended on the way (killed
// while it copied) is removed by a later replacement of the same file once nothing can still
// write it: it was last written longer ago than any writer takes (every writer is a check,
// which never outlives 55 s, or sapsim writing its ready-file as it starts), and its process
// no longer runs (a number taken anew keeps it a while longer, which does no harm). Only a
// regular file goes: a link of such a name (never followed) or a directory stays.
constexpr std::chrono::minutes kLeftBehindAge{5};

void remove_left_behind(const std::string& path) {
  const std::size_t end = path.find_last_of(installation_native::kSeparators);
  const std::string directory = end == std::string::npos ? "" : path.substr(0, end + 1);
  const std::string target_name = end == std::string::npos ? path : path.substr(end + 1);
  for (const std::string& name :
       atomic_file_native::names_beginning_with(directory, target_name + ".")) {
    const std::optional<long> writer = writer_of(name, target_name);
    if (!writer) continue;
    const std::optional<std::chrono::seconds> age =
        atomic_file_native::age_of_regular_file(directory + name);
    if (age && *age > kLeftBehindAge && !process_runs(*writer)) {
      atomic_file_native::remove(directory + name);
    }
  }
}

std::string why(const std::string& what, const std::string& path, int code) {
  return what + " " + path + ": " + std::strerror(code);
}

}  // namespace

FileReplacement::FileReplacement(std::string native_path, FileForm form)
    : path_(std::move(native_path)) {
  remove_left_behind(path_);
  // A name still taken (by a process that ended on the way, lately) is passed over: the next.
  int code = 0;
  for (int tries = 0; tries < 100; ++tries) {
    temporary_ = temporary_name(path_);
    file_ = atomic_file_native::create_exclusive(temporary_, form);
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
