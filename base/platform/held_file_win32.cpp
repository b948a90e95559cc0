#ifdef _WIN32

#include "base/platform/held_file.h"

#include <windows.h>

#include <map>
#include <mutex>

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

}  // namespace

bool append_held_text(const std::string& native_path, std::string_view text) {
  Held& files = held();
  std::lock_guard<std::mutex> lock(files.mutex);
  const std::string key = full_path(native_path);
  HANDLE& file = files.files[key];
  if (file == nullptr || file == INVALID_HANDLE_VALUE) {
    // Appending only: the system writes each write at the end of the file, whatever other
    // processes write. No FILE_SHARE_DELETE: nobody removes the file while this one runs.
    file = CreateFileA(native_path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      files.files.erase(key);
      return false;
    }
  }
  std::string lines;
  lines.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  DWORD written = 0;
  return WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) != 0 &&
         written == lines.size();
}

bool remove_unless_held(const std::string& native_path) {
  if (DeleteFileA(native_path.c_str()) != 0) return true;
  const DWORD code = GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace kolvameno::platform

#endif
