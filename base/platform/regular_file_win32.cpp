// The regular files of regular_file.h on Windows: only a disk file is one.
#include <windows.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "base/platform/regular_file.h"

namespace kolvameno::platform {

OpenedFile open_regular_file(const std::string& native_path, bool text_mode,
                             std::uint64_t limit) {
  OpenedFile opened;
  // Opening never waits on Windows: a pipe is connected to or refused at once, and a
  // device name such as CON or NUL opens the device, which the type test below refuses.
  std::FILE* file = std::fopen(native_path.c_str(), text_mode ? "r" : "rb");
  if (file == nullptr) {
    const int code = errno;
    // A directory cannot be opened as a file: its open fails with EACCES.
    const DWORD attributes = GetFileAttributesA(native_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      opened.refusal = FileRefusal::NotRegular;
    } else if (code == ENOENT) {
      opened.refusal = FileRefusal::Missing;
    } else {
      opened.refusal = FileRefusal::Unreadable;
      opened.error_code = code;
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

bool append_regular_file(const std::string& native_path, std::string_view text) {
  std::FILE* file = std::fopen(native_path.c_str(), "a");
  if (file == nullptr) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return false;
  }
  // A buffer that holds the whole text (twice over, for CR LF), so it leaves in one write.
  std::string buffer(2 * text.size() + 16, '\0');
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace kolvameno::platform
