/*
 * Finds the program's directory, builds full paths below a directory and reads files beside the
 * executable. The platform supplies the executable's path, the separators and path_kind; the rest
 * is shared here. An unknown directory travels as an empty string, which full_path_below and
 * read_installation_file turn into nothing and a refusal.
 */
#include "base/platform/installation.h"

#include "base/platform/installation_native.h"

namespace kolvameno::platform {

std::string executable_directory() {
  // Asked for by the settings and by the library's own settings; the answer cannot change.
  static const std::string directory = [] {
    const std::string path = installation_native::executable_path();
    const std::size_t end = path.find_last_of(installation_native::kSeparators);
    // The separator is kept because callers append names directly: "/opt/app/bin" has its last one
    // at 8, giving "/opt/app/".
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
  }();
  return directory;
}

std::optional<std::string> full_path_below(std::string_view directory, std::string_view path) {
  switch (path_kind(path)) {
    case PathKind::Full: return std::string(path);
    case PathKind::Relative:
      if (directory.empty()) return std::nullopt;
      return std::string(directory) + std::string(path);
    case PathKind::Current: break;
  }
  return std::nullopt;
}

InstallationFile read_installation_file(std::string_view name, std::uint64_t limit) {
  InstallationFile file;
  file.exists = true;  // until shown otherwise: an unknown directory is no absent file
  const std::string directory = executable_directory();
  if (directory.empty()) {
    file.refusal = FileRefusal::Unreadable;
    file.reason = "cannot be found (the program's directory is unknown)";
    return file;
  }
  FileContent read = read_regular_file(directory + std::string(name), limit);
  // Only Missing counts as absent; other refusals leave exists true.
  file.exists = read.refusal != FileRefusal::Missing;
  file.refusal = read.refusal;
  file.reason = std::move(read.reason);
  file.content = std::move(read.bytes);
  return file;
}

}  // namespace kolvameno::platform
