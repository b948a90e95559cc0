// The replacement of atomic_file.h on Windows: an exclusive create, then a rename that
// replaces the file at once where it can, else a rename as soon as no reader holds it.
#include "base/platform/atomic_file_native.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "base/platform/system_text_win32.h"

namespace kolvameno::platform::atomic_file_native {

namespace {

// The longest a replacement waits for readers (of the old file) to let go of it, where the
// file system cannot replace a file that is open.
constexpr std::chrono::milliseconds kReplaceBound{2000};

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

std::FILE* create_exclusive(const std::string& path, FileForm form) {
  // CREATE_NEW underneath: a link or junction in the place fails it too, wherever it leads.
  const bool text = form == FileForm::SecretText;
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | (text ? _O_TEXT : _O_BINARY),
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, text ? "w" : "wb");
  if (file == nullptr) {
    const int code = errno;
    _close(fd);
    DeleteFileA(path.c_str());
    errno = code;
  }
  return file;
}

// DeleteFile removes a symbolic link itself, never what it leads to.
void remove(const std::string& path) { DeleteFileA(path.c_str()); }

std::vector<std::string> names_beginning_with(const std::string& directory,
                                              const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileExA((directory + prefix + "*").c_str(), FindExInfoBasic,
                                         &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // The pattern also matches short names; the long one must begin so (in any case).
    if (_strnicmp(found.cFileName, prefix.c_str(), prefix.size()) == 0)
      names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::optional<std::chrono::seconds> age_of_regular_file(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const auto ticks = [](const FILETIME& time) {  // 100 ns each
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  const unsigned long long now = ticks(now_time);
  const unsigned long long written = ticks(info.ftLastWriteTime);
  if (now < written) return std::nullopt;
  return std::chrono::seconds((now - written) / 10000000ull);
}

bool move_over(const std::string& from, const std::string& to, std::string& error) {
  if (replace_at_once(from, to)) return true;
  // Elsewhere the name cannot go over while the old file is open (a reader); such holds last
  // microseconds, so try again.
  const auto deadline = std::chrono::steady_clock::now() + kReplaceBound;
  for (;;) {
    const DWORD code = replace_unless_held(from, to);
    if (code == 0) return true;
    if (!held(code) || std::chrono::steady_clock::now() >= deadline) {
      error = "cannot move " + from + " to " + to + ": " + system_text(code);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace kolvameno::platform::atomic_file_native
