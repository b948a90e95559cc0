// The replacement of atomic_file.h on Windows: an exclusive create, then a rename that
// replaces the file at once where it can, else a rename as soon as no reader holds it.
#include "base/platform/atomic_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/platform/process_id.h"

namespace kolvameno::platform {

namespace {

// The longest a replacement waits for readers (of the old file) to let go of it, where the
// file system cannot replace a file that is open.
constexpr std::chrono::milliseconds kReplaceBound{2000};

std::string temporary_name(const std::string& path) {
  static std::atomic<unsigned> count{0};
  return path + "." + std::to_string(process_id()) + "-" + std::to_string(++count) + ".tmp";
}

std::string system_text(DWORD code) {
  char text[256] = "";
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  std::string result(text, length);
  while (!result.empty() && std::strchr("\r\n.", result.back()) != nullptr) result.pop_back();
  return result.empty() ? "error " + std::to_string(code) : result;
}

// FILE_RENAME_INFO as Windows 10 knows it, with its flags (declared here, since the headers
// offer them only to programs built for Windows 10 alone).
struct RenameInformation {
  DWORD flags;
  HANDLE root_directory;
  DWORD name_bytes;
  WCHAR name[MAX_PATH + 1];
};
constexpr FILE_INFO_BY_HANDLE_CLASS kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kReplaceIfExists = 0x1;
constexpr DWORD kPosixSemantics = 0x2;

// Gives the name `to` over to the file `from` by a rename of the file's handle (information
// class FileRenameInfo or kFileRenameInfoEx, with `flags`). Returns 0 or the system's error.
DWORD rename_file(const std::string& from, const std::string& to, FILE_INFO_BY_HANDLE_CLASS kind,
                  DWORD flags) {
  RenameInformation info{};
  const int units = MultiByteToWideChar(CP_ACP, 0, to.c_str(), -1, info.name, MAX_PATH);
  if (units <= 1) return ERROR_FILENAME_EXCED_RANGE;
  // For FileRenameInfo the first field is the BOOLEAN ReplaceIfExists: the low byte of flags.
  info.flags = flags;
  info.name_bytes = static_cast<DWORD>((units - 1) * sizeof(WCHAR));
  const HANDLE file = CreateFileA(from.c_str(), DELETE | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  const BOOL renamed = SetFileInformationByHandle(file, kind, &info, sizeof info);
  const DWORD code = renamed ? 0 : GetLastError();
  CloseHandle(file);
  return code;
}

// The replacement that readers do not hold up: the old file's name goes over to the new file
// at once, and readers keep what they opened. Only where the file system offers it.
bool replace_at_once(const std::string& from, const std::string& to) {
  return rename_file(from, to, kFileRenameInfoEx, kReplaceIfExists | kPosixSemantics) == 0;
}

// Elsewhere the rename fails while the old file is open (a reader holds it).
bool held(DWORD code) { return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION; }

// The replacement where the old file must not be open: the plain rename of the new file's
// handle. MoveFileEx is only the fallback where that rename is not offered, since Wine's first
// opens the old file unshared to see whether it is there, and that probe holds up every other
// replacement of the file: under load, replacements kept one another out past their bound.
DWORD replace_unless_held(const std::string& from, const std::string& to) {
  const DWORD code = rename_file(from, to, FileRenameInfo, kReplaceIfExists);
  if (code == 0 || held(code)) return code;
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : GetLastError();
}

}  // namespace

FileReplacement::FileReplacement(std::string native_path) : path_(std::move(native_path)) {
  int code = 0;
  for (int tries = 0; tries < 100; ++tries) {
    temporary_ = temporary_name(path_);
    const int fd = _open(temporary_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      code = errno;
      break;
    }
    file_ = _fdopen(fd, "wb");
    if (file_ != nullptr) return;
    code = errno;
    _close(fd);
    break;
  }
  error_ = "cannot create " + temporary_ + ": " + std::strerror(code);
  DeleteFileA(temporary_.c_str());
  temporary_.clear();
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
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
    error_ = "cannot write " + temporary_ + ": " +
             std::strerror(write_error != 0 ? write_error : errno);
    abandon();
    return false;
  }
  if (replace_at_once(temporary_, path_)) {
    temporary_.clear();
    return true;
  }
  // Elsewhere the name cannot go over while the old file is open (a reader); such holds last
  // microseconds, so try again.
  const auto deadline = std::chrono::steady_clock::now() + kReplaceBound;
  for (;;) {
    const DWORD code = replace_unless_held(temporary_, path_);
    if (code == 0) {
      temporary_.clear();
      return true;
    }
    if (!held(code) || std::chrono::steady_clock::now() >= deadline) {
      error_ = "cannot move " + temporary_ + " to " + path_ + ": " + system_text(code);
      abandon();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace kolvameno::platform
