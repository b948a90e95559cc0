// The held files of held_file.h on Windows: an append-only handle without leave to delete.
#include "base/platform/held_file.h"

#include <windows.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace kolvameno::platform {

namespace {

struct Held {
  std::mutex mutex;
  std::map<std::string, HANDLE> files;
};

Held& held() {
  static Held* files = new Held;  // never destroyed: the files stay held to the very end
  return *files;
}

// The file a path names now: a relative path names another file once the working directory
// has changed.
std::string full_path(const std::string& path) {
  char full[MAX_PATH + 1];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

// Whether the file open as `file` is a reparse point (a symbolic link, a junction) itself.
bool is_reparse_point(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  return GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info) == 0 ||
         (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

using Deadline = std::chrono::steady_clock::time_point;

// A removal of the file by another process opens it for a moment, and the file cannot be
// opened while that lasts (or while it is about to go): such a refusal is tried again until
// `deadline`.
HANDLE open_for_appending(const std::string& path, Deadline deadline) {
  for (;;) {
    // Appending only: the system writes each write at the end of the file, whatever other
    // processes write. No FILE_SHARE_DELETE: nobody removes the file while this one runs.
    // A reparse point under the name is opened itself, not what it leads to, and refused:
    // the text would go to whatever file it leads to (refused, not replaced, as held_file_
    // posix.cpp tells why).
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES |
                                                      SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      if (GetFileType(file) == FILE_TYPE_DISK && !is_reparse_point(file)) return file;
      CloseHandle(file);  // a device, a pipe or a link under the name: nothing is written
      return INVALID_HANDLE_VALUE;
    }
    const DWORD code = GetLastError();
    if ((code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) ||
        std::chrono::steady_clock::now() >= deadline) {
      return INVALID_HANDLE_VALUE;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Locks the byte `far_byte` names, trying again until `deadline` while another handle has
// it (any process that can read the file can lock it, for as long as it likes: a lock that
// waited would wait for it for ever), and at least once. False when it is not had.
bool lock_by(HANDLE file, OVERLAPPED& far_byte, Deadline deadline) {
  for (;;) {
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &far_byte) != 0) {
      return true;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Appends `bytes` at the end of the file in one write. The system does that for a handle
// that may only append; a lock of a byte far beyond any end also keeps the appends of other
// processes apart where that is not so (Wine writes at the size it found a moment before).
// A lock not had by `deadline` is done without: the write still goes to the end.
bool write_at_end(HANDLE file, const std::string& bytes, Deadline deadline) {
  OVERLAPPED far_byte{};
  far_byte.OffsetHigh = 0x7FFFFFFF;
  const bool locked = lock_by(file, far_byte, deadline);
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                            nullptr) != 0 &&
                  written == bytes.size();
  if (locked) UnlockFileEx(file, 0, 1, 0, &far_byte);
  return ok;
}

}  // namespace

bool append_held_text(const std::string& native_path, std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  Held& files = held();
  std::lock_guard<std::mutex> lock(files.mutex);
  const auto deadline = std::chrono::steady_clock::now() + kHeldFileWaitBound;
  const std::string key = full_path(native_path);
  HANDLE& file = files.files[key];
  if (file == nullptr || file == INVALID_HANDLE_VALUE)
    file = open_for_appending(native_path, deadline);
  if (file != INVALID_HANDLE_VALUE && write_at_end(file, lines, deadline)) return true;
  if (file == INVALID_HANDLE_VALUE) files.files.erase(key);
  return false;
}

bool remove_unless_held(const std::string& native_path) {
  // A link is no file of ours (nothing was appended through it): it is left as it is.
  const DWORD attributes = GetFileAttributesA(native_path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  if (DeleteFileA(native_path.c_str()) != 0) return true;
  const DWORD code = GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace kolvameno::platform
