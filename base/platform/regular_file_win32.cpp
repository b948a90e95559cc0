// The regular files of regular_file.h on Windows: only a disk file is one.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "base/platform/regular_file.h"

namespace kolvameno::platform {

OpenedFile open_regular_file(const std::string& native_path, bool text_mode,
                             std::uint64_t limit) {
  OpenedFile opened;
  // Opening never waits on Windows: a pipe is connected to or refused at once, and a
  // device name such as CON or NUL opens the device, which the type test below refuses.
  // Shared for reading, writing and deletion: a reader never holds up a process that
  // appends to the file, replaces it (FileReplacement) or removes it; and an open that meets
  // a replacement moving the file at that instant is tried again, for a short while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  HANDLE opened_handle;
  for (;;) {
    opened_handle = CreateFileA(native_path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened_handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
        std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::FILE* file = nullptr;
  if (opened_handle != INVALID_HANDLE_VALUE) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(opened_handle),
                                   _O_RDONLY | (text_mode ? _O_TEXT : _O_BINARY));
    if (fd < 0) {
      CloseHandle(opened_handle);
    } else if ((file = _fdopen(fd, text_mode ? "r" : "rb")) == nullptr) {
      _close(fd);  // closes the handle too
    }
  }
  if (file == nullptr) {
    const DWORD code = GetLastError();
    // A directory cannot be opened as a file: its open fails with access denied.
    const DWORD attributes = GetFileAttributesA(native_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      opened.refusal = FileRefusal::NotRegular;
    } else if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      opened.refusal = FileRefusal::Missing;
    } else {
      opened.refusal = FileRefusal::Unreadable;
      opened.error_code = code == ERROR_ACCESS_DENIED ? EACCES : EIO;
    }
    return opened;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    opened.refusal = FileRefusal::NotRegular;
    return opened;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) {
    std::fclose(file);
    opened.refusal = FileRefusal::Unreadable;
    return opened;
  }
  opened.size = static_cast<std::uint64_t>(size.QuadPart);
  if (limit != 0 && opened.size > limit) {
    std::fclose(file);
    opened.refusal = FileRefusal::TooLarge;
    return opened;
  }
  opened.file = file;
  opened.refusal = FileRefusal::None;
  return opened;
}

std::FILE* create_regular_file(const std::string& native_path) {
  std::FILE* file = std::fopen(native_path.c_str(), "wb");
  if (file == nullptr) return nullptr;
  // A device name (CON, NUL, a pipe) would take the bytes; only a disk file is written.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

void fail_writes_past_file_size_limit() {}

bool seek_to(std::FILE* file, std::uint64_t offset) {
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

}  // namespace kolvameno::platform
