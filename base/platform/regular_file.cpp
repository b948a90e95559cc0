#include "base/platform/regular_file.h"

#include <cstring>

namespace kolvameno::platform {

std::string refusal_text(FileRefusal refusal, std::uint64_t limit, int error_code) {
  switch (refusal) {
    case FileRefusal::None: return {};
    case FileRefusal::Missing: return "does not exist";
    case FileRefusal::NotRegular: return "is not a regular file";
    case FileRefusal::TooLarge: return "is larger than " + std::to_string(limit) + " bytes";
    case FileRefusal::Unreadable:
      return error_code != 0 ? "cannot be read (" + std::string(std::strerror(error_code)) + ")"
                             : "cannot be read";
  }
  return {};
}

FileContent read_regular_file(const std::string& native_path, std::uint64_t limit) {
  FileContent content;
  OpenedFile opened = open_regular_file(native_path, false, limit);
  content.refusal = opened.refusal;
  content.error_code = opened.error_code;
  if (opened.file != nullptr) {
    // Read straight into the buffer below: a stream buffer of its own would only cost the C
    // library another look at the file's status.
    std::setvbuf(opened.file, nullptr, _IONBF, 0);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(opened.size));
    char buffer[16384];
    std::size_t got;
    // One byte beyond the bound is asked for, so that a file that grew is seen as too large.
    // A short read is the end of the file (or an error): no read is made past it.
    do {
      got = std::fread(buffer, 1, sizeof buffer, opened.file);
      bytes.append(buffer, got);
      if (limit != 0 && bytes.size() > limit) break;
    } while (got == sizeof buffer);
    if (limit != 0 && bytes.size() > limit) {
      content.refusal = FileRefusal::TooLarge;
    } else if (std::ferror(opened.file) != 0) {
      content.refusal = FileRefusal::Unreadable;
      content.error_code = errno;
    } else {
      content.bytes = std::move(bytes);
    }
    std::fclose(opened.file);
  }
  content.reason = refusal_text(content.refusal, limit, content.error_code);
  return content;
}

}  // namespace kolvameno::platform
