#include "base/platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kolvameno::platform {

namespace {

bool replace_file(const std::string& from, const std::string& to) {
#ifdef _WIN32
  // rename() of the C runtime refuses to replace an existing file on Windows.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool write_file_atomically(const std::string& native_path, std::string_view content,
                           std::string& error) {
  const std::string temporary = native_path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + temporary;
    std::remove(temporary.c_str());
    return false;
  }
  if (!replace_file(temporary, native_path)) {
    error = "cannot rename " + temporary + " to " + native_path;
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kolvameno::platform
